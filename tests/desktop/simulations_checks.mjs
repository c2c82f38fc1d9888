// The vacuum-drop lab in the real window: opened from the catalogue, its chamber drawn by
// WebKit's WebGL (software GL under Xvfb), a drop started, and leaving it stops the drawing.
// Started by simulations.test.sh inside Xvfb with isolated folders.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { appPage, driveProgram, outputDir } from './driven_program.mjs';
import { frameProbeScript, steps } from './sim_steps.mjs';
import { EnvironmentError } from './webdriver_client.mjs';

let session;
let ui;
const program = driveProgram('simulations', {
  ready({ session: opened }) {
    session = opened;
    ui = steps(session);
  },
});

/** How much the picture varies inside the chamber's canvas (0 for a flat colour). */
function canvasVariation(png, rect) {
  const crop = `${Math.round(rect.width)}x${Math.round(rect.height)}+${Math.round(rect.x)}+${Math.round(rect.y)}`;
  const r = spawnSync('convert', ['png:-', '-crop', crop, '+repage', '-colorspace', 'gray', '-format', '%[fx:standard_deviation]', 'info:'], { input: png, encoding: 'utf8' });
  if (r.error) throw new EnvironmentError(`cannot run ImageMagick (package imagemagick): ${r.error.message}`);
  return Number(r.stdout.trim());
}

test('the vacuum lab draws its chamber in the window and starts a drop', async () => {
  await ui.registerAndSignIn({ name: 'Hillview School', username: 'hillview_admin', password: 'Quiet-Lake-2026' });
  await session.exec(frameProbeScript);
  await ui.click('#navSimulations');
  await ui.waitFor('.sim-subject-tabs');
  await ui.click('[data-ep-play="sci-ch1-ep1"]');
  await ui.waitFor('#dropCanvas');
  await ui.until('the chamber to be drawn', async () => (await ui.probe())?.firstDrawAt !== null, 30);
  assert.deepEqual(await ui.dialogs(), []);

  // Software GL on a busy machine may draw a frame or two a second: watch the drop start and draw,
  // without waiting for its end.
  const drawnBefore = (await ui.probe()).framesDrawn;
  await ui.click('#startDrop');
  assert.equal(await session.exec("return document.getElementById('startDrop').textContent;"), 'SIMULATING...');
  await ui.until('the drop to be drawn', async () => (await ui.probe()).framesDrawn >= drawnBefore + 3, 60);
  const coinSpeed = await session.exec("return document.getElementById('readCoinV').textContent;");
  assert.notEqual(coinSpeed, '0.00 m/s');
  // The button click scrolled the page: bring the chamber back into view for the picture.
  await session.exec("document.querySelector('.dash-main').scrollTop = 0;");
  await sleep(1000);
  const png = await session.screenshot();
  writeFileSync(join(outputDir, 'simulations-vacuum-lab.png'), png);
  const rect = await session.exec("const r = document.getElementById('dropCanvas').getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };");
  assert.ok(rect.width > 300 && rect.height > 300, `canvas ${JSON.stringify(rect)}`);
  const variation = canvasVariation(png, rect);
  assert.ok(variation > 0.02, `the chamber looks blank (variation ${variation})`);
});

test('leaving the lab by its back link stops drawing', async () => {
  const before = (await ui.probe()).framesDrawn;
  await ui.click('#backToSims');
  await ui.waitFor('.sim-subject-tabs');
  await sleep(1000);
  const first = (await ui.probe()).framesDrawn;
  await sleep(1000);
  const second = (await ui.probe()).framesDrawn;
  assert.ok(first >= before);
  assert.equal(second, first, 'frames were still drawn after leaving');
});

test('the window allows element full screen and keeps the page storage across a restart', async () => {
  assert.equal(await session.exec('return document.fullscreenEnabled;'), true);
  await session.exec("localStorage.setItem('tessary.desktopCheck', 'kept');");
  await sleep(1500); // the web process writes its storage to disk shortly after a change
  await session.end();
  program.session = await program.startSession();
  session = program.session;
  ui = steps(session);
  await session.navigate(appPage);
  await ui.waitFor('#loginForm', 30);
  assert.equal(await session.exec("return localStorage.getItem('tessary.desktopCheck');"), 'kept');
});
