// The circulation lab in the real program: the heart drawn in the window (a screenshot of it),
// its readings running, and the SCREENSHOT button saving a PNG through the window's downloads.
// Started by circulation.test.sh inside Xvfb with isolated folders.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { openLab, signInToCatalogue, startProgram, until } from './circulation_session.mjs';

const outputDir = process.env.TESSARY_DESKTOP_OUTPUT;
const downloadDir = process.env.TESSARY_DOWNLOAD_DIR;
const driverLog = [];
let ui;

before(async () => {
  ui = await startProgram(process.env.TESSARY_BIN, (s) => driverLog.push(s));
});

after(async () => {
  writeFileSync(join(outputDir, 'circulation-driver.log'), driverLog.join(''));
  await ui?.stop();
});

test('the lab draws the beating heart in the window', async () => {
  await signInToCatalogue(ui);
  const firstFrameMs = await openLab(ui);
  assert.ok(firstFrameMs > 0);
  await sleep(1500);
  const view = await ui.session.exec(`return {
    rhythm: document.getElementById('cvRhythmText').textContent,
    ready: document.getElementById('cvReadyPill').textContent,
    labels: document.querySelectorAll('.sim3d-label').length,
    quality: document.getElementById('cvGfxQuality').value,
  };`);
  assert.deepEqual(view, { rhythm: 'Normal healthy heartbeat', ready: 'READY', labels: 20, quality: 'performance' });
  writeFileSync(join(outputDir, 'circulation-lab.png'), await ui.session.screenshot());
  assert.deepEqual(await ui.dialogs(), []);
});

test('SCREENSHOT saves the heart as a PNG in the download folder', async () => {
  await ui.click('#cvBtnScreenshot');
  const saved = () => readdirSync(downloadDir).filter((f) => /^tessary-heart-\d+\.png$/.test(f));
  await until('the saved screenshot', () => saved().length === 1);
  await sleep(500);
  const png = readFileSync(join(downloadDir, saved()[0]));
  assert.deepEqual([...png.subarray(1, 4)], [0x50, 0x4e, 0x47]);
  // An empty 720 × 480 frame compresses to a few kilobytes; the drawn heart does not.
  assert.ok(png.length > 40000, `PNG of ${png.length} bytes`);
});
