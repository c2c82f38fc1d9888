// The circulation lab in the real program: the heart drawn in the window (a screenshot of it),
// its readings running, the SCREENSHOT button saving a PNG through the window's downloads, and
// EXPORT DATA saying so when the download folder cannot be written.
// Started by circulation.test.sh inside Xvfb with isolated folders.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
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

test('EXPORT DATA into a download folder that cannot be written says so and saves nothing', async () => {
  // The tests run as root, whom permissions do not stop: a plain file where the folder should be
  // makes it unwritable for anyone.
  const kept = `${downloadDir}.kept`;
  renameSync(downloadDir, kept);
  writeFileSync(downloadDir, 'not a folder');
  try {
    await ui.click('#btnExport');
    await until('the failure message', async () => (await ui.dialogs()).length === 1);
    const [message] = await ui.dialogs();
    assert.match(message, /^Could not save tessary-corvane-\d+\.json: the download folder .+ cannot be written\.$/);
    await ui.click('.tessary-modal-btn-ack');
  } finally {
    rmSync(downloadDir);
    renameSync(kept, downloadDir);
  }
  await ui.click('#btnExport');
  const exported = () => readdirSync(downloadDir).filter((f) => /^tessary-corvane-\d+\.json$/.test(f));
  await until('the exported readings', () => exported().length === 1);
  await sleep(500);
  const data = JSON.parse(readFileSync(join(downloadDir, exported()[0]), 'utf8'));
  assert.equal(data.module, 'CORVANE_V2.7');
  assert.deepEqual(await ui.dialogs(), []);
});
