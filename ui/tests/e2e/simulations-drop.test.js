// The vacuum-drop lab in the browser with its 3D chamber: it opens from the catalogue, and leaving
// it — by its back link, by signing out, ten times over — leaves no frame chain, WebGL context or
// listener behind. (The landing times are checked without WebGL, where frames cost nothing.)
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { openDialogs } from './signin-support.js';
import {
  expectNothingLeft,
  installSimCounters,
  openCatalogue,
  playEpisode,
  signedInAdministrator,
  simCounters,
  waitForChamber,
} from './simulations-support.js';

const app = useApp({ open: false });
const pageErrors = [];

async function openLab(page) {
  await openCatalogue(page);
  await playEpisode(page, 'sci-ch1-ep1', '#dropCanvas');
  await waitForChamber(page);
}

app.test('the lab opens from the catalogue with its chamber, controls and ready text', async ({ page }) => {
  page.on('pageerror', (error) => pageErrors.push(error.message));
  page.on('console', (message) => /deprecated/i.test(message.text()) && pageErrors.push(message.text()));
  await page.addInitScript(installSimCounters);
  await app.open();
  await signedInAdministrator(page, 'dropadmin');
  await openLab(page);
  const view = await page.evaluate(() => ({
    values: ['gravityVal', 'atmoVal', 'coinMassVal'].map((id) => document.getElementById(id).textContent),
    science: document.querySelector('#dropSciencePanel .cv-science-heading')?.textContent,
    steps: document.querySelectorAll('#dropSciencePanel .cv-science-steps li').length,
  }));
  assert.deepEqual(view, { values: ['1.0 G', '1.0 ATM', '5 g'], science: 'Falling objects — gravity and air resistance', steps: 7 });
  assert.equal(await page.textContent('#dropOutcome'), 'Ready. Tip: set Atmosphere to 1.0 ATM — coin falls fast, feather drifts. Set to 0 ATM — both hit together.');
  assert.deepEqual(await openDialogs(page), []);
  await app.screenshot('simulations-drop-ready');
});

app.test('leaving by the back link, by signing out and ten times over leaves nothing running', async ({ page }) => {
  await page.click('#backToSims');
  await page.waitForSelector('.sim-subject-tabs');
  const baseline = await simCounters(page);
  await expectNothingLeft(page, 'back link', baseline);

  for (let visit = 1; visit <= 10; visit += 1) {
    await playEpisode(page, 'sci-ch1-ep1', '#dropCanvas');
    await waitForChamber(page);
    if (visit % 2 === 0) await page.click('#startDrop'); // leave some visits mid-drop
    await page.click('#backToSims');
    await page.waitForSelector('.sim-subject-tabs');
  }
  await expectNothingLeft(page, 'ten visits', baseline);
  const counters = await simCounters(page);
  assert.ok(counters.contextsCreated >= 11, `contexts created: ${counters.contextsCreated}`);

  await playEpisode(page, 'sci-ch1-ep1', '#dropCanvas');
  await waitForChamber(page);
  await page.click('#startDrop');
  await page.click('#logout-btn');
  await page.waitForSelector('#loginForm', { timeout: 60000 });
  await expectNothingLeft(page, 'sign-out', baseline);
  assert.deepEqual(pageErrors, []);
});
