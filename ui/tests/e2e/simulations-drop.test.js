// The vacuum-drop lab in the browser with a fake clock: landing times with and without air, and
// that leaving the lab — by its back link, by signing out, ten times over — leaves no frame
// chain, WebGL context or listener behind.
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
let code;

const readouts = (page) =>
  page.evaluate(() => Object.fromEntries(
    ['readCoinT', 'readFeatherT', 'readCoinV', 'readFeatherV', 'dropOutcome', 'startDrop'].map((id) => [id, document.getElementById(id).textContent]),
  ));

/** Stops the fake clock so frames only advance with `runFor`. */
async function pauseClock(page) {
  const now = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(now + 1000);
}

async function openLab(page) {
  await openCatalogue(page);
  await playEpisode(page, 'sci-ch1-ep1', '#dropCanvas');
  await waitForChamber(page);
}

app.test('the lab opens from the catalogue with its chamber, controls and ready text', async ({ page }) => {
  page.on('pageerror', (error) => pageErrors.push(error.message));
  page.on('console', (message) => /deprecated/i.test(message.text()) && pageErrors.push(message.text()));
  await page.clock.install();
  await page.addInitScript(installSimCounters);
  await app.open();
  code = await signedInAdministrator(page, 'dropadmin');
  await openLab(page);
  const view = await page.evaluate(() => ({
    values: ['gravityVal', 'atmoVal', 'coinMassVal'].map((id) => document.getElementById(id).textContent),
    science: document.querySelector('#dropSciencePanel .cv-science-heading')?.textContent,
    steps: document.querySelectorAll('#dropSciencePanel .cv-science-steps li').length,
  }));
  assert.deepEqual(view, { values: ['1.0 G', '1.0 ATM', '5 g'], science: 'Falling objects — gravity and air resistance', steps: 7 });
  const shown = await readouts(page);
  assert.equal(shown.dropOutcome, 'Ready. Tip: set Atmosphere to 1.0 ATM — coin falls fast, feather drifts. Set to 0 ATM — both hit together.');
  assert.deepEqual(await openDialogs(page), []);
  await app.screenshot('simulations-drop-ready');
});

app.test('in air the coin lands after about 1.62 s and the feather after about 6.55 s; in vacuum together', async ({ page }) => {
  await pauseClock(page);
  await page.click('#startDrop');
  const running = await readouts(page);
  assert.equal(running.startDrop, 'SIMULATING...');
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
  assert.equal((await simCounters(page)).frames, 1, 'back to the idle loop only');

  await page.locator('#atmoSlider').fill('0');
  assert.equal(await page.textContent('#atmoVal'), '0.0 ATM');
  await page.click('#startDrop');
  await page.clock.runFor(2500);
  shown = await readouts(page);
  assert.equal(shown.readCoinT, shown.readFeatherT);
  assert.ok(Math.abs(parseFloat(shown.readCoinT) - 1.57) <= 0.03, `vacuum time ${shown.readCoinT}`);
  assert.match(shown.dropOutcome, /^OUTCOME — Vacuum \(≈0\.00 ATM\): both objects accelerate equally under g ≈ 9\.8 m\/s² \(Galileo\)\. Fall times: coin 1\.5\ds, feather 1\.5\ds \(Δ 0\.00s\)\./);
  await app.screenshot('simulations-drop-vacuum');

  await page.click('#resetDrop');
  shown = await readouts(page);
  assert.deepEqual([shown.readCoinT, shown.readFeatherT, shown.readCoinV], ['—', '—', '0.00 m/s']);
  assert.equal(await page.locator('#dropOutcome.done').count(), 0);
  assert.equal((await simCounters(page)).frames, 1);
});

app.test('leaving by the back link, by signing out and ten times over leaves nothing running', async ({ page }) => {
  await page.clock.resume();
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
