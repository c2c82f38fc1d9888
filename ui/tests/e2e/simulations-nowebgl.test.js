// The vacuum-drop lab on a computer without WebGL, with a fake clock: the lab says so once per
// opening, and drops still run: the landing times with and without air, the outcome texts,
// EXECUTE DROP ignored during a drop, and RESET.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { closeMessages, openDialogs } from './signin-support.js';
import { noWebGLMessage, openCatalogueAs, playEpisode, withoutWebGLOnFakeClock } from './simulations-support.js';

const app = useApp({ open: false });

const readouts = (page) =>
  page.evaluate(() => Object.fromEntries(
    ['readCoinT', 'readFeatherT', 'readCoinV', 'readFeatherV', 'dropOutcome', 'startDrop'].map((id) => [id, document.getElementById(id).textContent]),
  ));

app.test('without WebGL the lab shows the message once per opening', async ({ page }) => {
  await openCatalogueAs(app, 'nogladmin', withoutWebGLOnFakeClock);
  for (let opening = 1; opening <= 2; opening += 1) {
    await page.waitForSelector('.sim-subject-tabs');
    await playEpisode(page, 'sci-ch1-ep1', '#dropCanvas');
    await page.waitForSelector('.tessary-modal-overlay');
    const dialogs = await openDialogs(page);
    assert.deepEqual(dialogs.map((d) => d.message), [noWebGLMessage], `opening ${opening}`);
    await closeMessages(page);
    if (opening === 1) await page.click('#backToSims');
  }
});

app.test('in air the coin lands after about 1.62 s and the feather after about 6.55 s; in vacuum together', async ({ page }) => {
  const now = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(now + 1000);
  await page.click('#startDrop');
  assert.equal((await readouts(page)).startDrop, 'SIMULATING...');
  await page.click('#startDrop', { force: true }); // ignored while a drop runs
  await page.clock.runFor(2000);
  let shown = await readouts(page);
  assert.ok(Math.abs(parseFloat(shown.readCoinT) - 1.62) <= 0.03, `coin time ${shown.readCoinT}`);
  assert.equal(shown.readFeatherT, '—');
  assert.ok(parseFloat(shown.readFeatherV) < 1.91, `feather speed ${shown.readFeatherV}`);
  await page.clock.runFor(5000);
  shown = await readouts(page);
  assert.ok(Math.abs(parseFloat(shown.readFeatherT) - 6.55) <= 0.05, `feather time ${shown.readFeatherT}`);
  assert.match(shown.dropOutcome, /^OUTCOME — Air \(≈1\.00 ATM\): The coin hit first \(1\.6\ds vs feather 6\.5\ds\)\./);
  assert.equal(shown.startDrop, 'EXECUTE DROP');
  assert.equal(await page.locator('#dropOutcome.done').count(), 1);

  await page.locator('#atmoSlider').fill('0');
  assert.equal(await page.textContent('#atmoVal'), '0.0 ATM');
  await page.click('#startDrop');
  await page.clock.runFor(2500);
  shown = await readouts(page);
  assert.equal(shown.readCoinT, shown.readFeatherT);
  assert.ok(Math.abs(parseFloat(shown.readCoinT) - 1.57) <= 0.03, `vacuum time ${shown.readCoinT}`);
  assert.match(shown.dropOutcome, /^OUTCOME — Vacuum \(≈0\.00 ATM\): both objects accelerate equally under g ≈ 9\.8 m\/s² \(Galileo\)\. Fall times: coin 1\.5\ds, feather 1\.5\ds \(Δ 0\.00s\)\./);

  await page.click('#resetDrop');
  shown = await readouts(page);
  assert.deepEqual([shown.readCoinT, shown.readFeatherT, shown.readCoinV], ['—', '—', '0.00 m/s']);
  assert.equal(await page.locator('#dropOutcome.done').count(), 0);
  assert.deepEqual(await openDialogs(page), []);
});
