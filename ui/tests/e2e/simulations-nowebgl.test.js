// A computer without WebGL: the vacuum lab says so once per opening, and drops still run and end
// with their outcome, only without a picture.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { closeMessages, openDialogs } from './signin-support.js';
import { openCatalogue, playEpisode, signedInAdministrator } from './simulations-support.js';

const app = useApp({ open: false });
const noWebGL = '3D engine unavailable: WebGL is not supported on this device. Simulations need a GPU-capable display.';

app.test('without WebGL the lab shows the message once per opening and still runs drops', async ({ page }) => {
  await page.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
    };
  });
  await page.clock.install();
  await app.open();
  await signedInAdministrator(page, 'nogladmin');
  await openCatalogue(page);
  for (let opening = 1; opening <= 2; opening += 1) {
    await page.waitForSelector('.sim-subject-tabs');
    await playEpisode(page, 'sci-ch1-ep1', '#dropCanvas');
    await page.waitForSelector('.tessary-modal-overlay');
    const dialogs = await openDialogs(page);
    assert.equal(dialogs.length, 1, `opening ${opening}`);
    assert.equal(dialogs[0].message, noWebGL);
    await closeMessages(page);
    if (opening === 1) await page.click('#backToSims');
  }
  const now = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(now + 1000);
  await page.click('#startDrop');
  await page.clock.runFor(8000);
  assert.match(await page.textContent('#dropOutcome'), /^OUTCOME — Air \(≈1\.00 ATM\): The coin hit first/);
  assert.deepEqual(await openDialogs(page), []);
});
