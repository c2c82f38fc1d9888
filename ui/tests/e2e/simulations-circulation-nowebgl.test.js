// The circulation lab on a computer without WebGL: one message, no model running, the template's
// readings left as they are, and the anatomy tools still answering.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { closeMessages, openDialogs, waitForDialogs } from './signin-support.js';
import { noWebGLMessage, openCatalogueAs, playEpisode, withoutWebGLOnFakeClock } from './simulations-support.js';

const app = useApp({ open: false });

app.test('without WebGL the lab says so once and keeps its template readings', async ({ page }) => {
  await openCatalogueAs(app, 'noglheart', withoutWebGLOnFakeClock);
  await playEpisode(page, 'sci-ch2-ep2', '#circCanvas');
  const dialogs = await waitForDialogs(page);
  assert.deepEqual(dialogs.map((d) => d.message), [noWebGLMessage]);
  await closeMessages(page);
  await page.clock.runFor(2000);
  const shown = await page.evaluate(() => Object.fromEntries(['cvReadyPill', 'circPhaseTag', 'telemFlow', 'hudHR', 'cvLatencyMs']
    .map((id) => [id, document.getElementById(id).textContent])));
  assert.deepEqual(shown, { cvReadyPill: 'FINAL_READY', circPhaseTag: 'SYSTOLE', telemFlow: '64.2 cm/s', hudHR: '74 BPM', cvLatencyMs: '4ms' });
  await page.fill('#cvStructSearch', 'sept');
  assert.deepEqual(await page.locator('#cvHierTree .cv-hier-item').evaluateAll((items) => items.map((i) => i.dataset.id)), ['septum', 'atrial_septum', 'fossa_ovalis']);
  await page.click('#cvHierTree [data-id="septum"]');
  assert.equal(await page.textContent('#cvSelectedName'), 'Interventricular Septum');
  assert.deepEqual(await openDialogs(page), []);
});
