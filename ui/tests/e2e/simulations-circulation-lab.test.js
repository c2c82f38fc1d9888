// The circulation lab in headless Chromium with a fake clock: the model's readings for the
// scenarios, the heart attack's arrest, the anatomy tools and picking on the canvas, the export
// file, and leaving the lab with nothing left running.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { PerspectiveCamera, Vector3 } from 'three';

import { fieldOfView } from '../../src/features/simulations/viewer-rules.js';
import { useApp } from './fixture.js';
import { expectMessage, openDialogs } from './signin-support.js';
import {
  expectNothingLeft, installSimCounters, openCatalogue, playEpisode, signedInAdministrator, simCounters,
} from './simulations-support.js';

const app = useApp({ open: false });
const pageErrors = [];

const texts = (page, ids) => page.evaluate((list) => Object.fromEntries(list.map((id) => [id, document.getElementById(id)?.textContent ?? null])), ids);

async function waitForHeart(page) {
  await page.waitForFunction(() => {
    const c = window.__simCounters();
    return c.liveContexts === 1 && c.frames === 1;
  }, null, { timeout: 120000 });
}

async function openLab(page) {
  await openCatalogue(page);
  await playEpisode(page, 'sci-ch2-ep1', '#circCanvas');
  await waitForHeart(page);
}

/** Where a world point of the heart appears on the page, for the camera's home position. */
async function screenPoint(page, [x, y, z]) {
  const box = await page.locator('#circCanvas').boundingBox();
  const camera = new PerspectiveCamera(fieldOfView(box.width / box.height), box.width / box.height, 0.1, 100);
  camera.position.set(3.2, 2, 9.5);
  camera.lookAt(0, 0.2, 0);
  camera.updateMatrixWorld();
  const ndc = new Vector3(x, y, z).project(camera);
  return { x: box.x + ((ndc.x + 1) / 2) * box.width, y: box.y + ((1 - ndc.y) / 2) * box.height };
}

async function downloadOf(page, buttonId) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(`#${buttonId}`)]);
  return { name: download.suggestedFilename(), body: await readFile(await download.path()) };
}

/** Mean brightness (0..255) of the SCREENSHOT button's picture, decoded by the page. */
async function screenshotBrightness(page) {
  const png = (await downloadOf(page, 'cvBtnScreenshot')).body.toString('base64');
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
    let sum = 0;
    for (let i = 0; i < data.length; i += 4) sum += data[i] + data[i + 1] + data[i + 2];
    return sum / (data.length / 4) / 3;
  }, png);
}

/**
 * Where each label of the heart stands on the canvas, to the whole pixel: the labels follow the
 * camera, so two views with the same places are seen from the same camera.
 */
const labelPlaces = (page) => page.locator('.sim3d-label').evaluateAll((labels) => labels.map((label) => {
  const [x, y] = [...label.style.transform.matchAll(/(-?[\d.]+)px/g)].map((m) => Math.round(Number(m[1])));
  return `${label.textContent} ${x},${y}`;
}));

const activeStructures = (page) => page.locator('#cvHierTree .cv-hier-item.active').evaluateAll((items) => items.map((i) => i.dataset.id));

app.test('the lab opens with its template; the export before the first frame holds no telemetry', async ({ page }) => {
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await page.clock.install();
  await page.addInitScript(installSimCounters);
  await app.open();
  await signedInAdministrator(page, 'heartadmin');
  const now = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(now + 1000);
  await openLab(page);
  const template = await texts(page, ['cvReadyPill', 'circPhaseTag', 'telemFlow', 'cvSelectedName', 'cvCauseTitle', 'cvLatencyMs', 'hudHR']);
  assert.deepEqual(template, {
    cvReadyPill: 'FINAL_READY', circPhaseTag: 'SYSTOLE', telemFlow: '64.2 cm/s', cvSelectedName: 'Heart (organ)',
    cvCauseTitle: 'CAUSES — Normal sinus rhythm', cvLatencyMs: '4ms', hudHR: '74 BPM',
  });
  assert.equal(await page.locator('#cvHierTree .cv-hier-item').count(), 26);
  assert.equal(await page.locator('#cvLayerToggles input:checked').count(), 12);
  assert.equal(await page.inputValue('#cvGfxQuality'), 'performance');

  const exported = await downloadOf(page, 'btnExport');
  assert.match(exported.name, /^tessary-corvane-\d+\.json$/);
  const data = JSON.parse(exported.body.toString('utf8'));
  assert.deepEqual({ ...data, exportedAt: undefined }, {
    module: 'CORVANE_V2.7', exportedAt: undefined, heartRate: 72,
    params: { heartRate: 72, strokeVolume: 70, peripheralResistance: 1.2, contractility: 0.81, bloodVolume: 5000 },
    telemetry: null, experiment: 'normal', arrested: false,
  });
  assert.match(data.exportedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.match(exported.body.toString('utf8'), /^\{\n  "module"/, 'two-space indentation');
});

app.test('a healthy heart shows the model’s readings, and the export carries them', async ({ page }) => {
  await page.clock.runFor(200);
  const shown = await texts(page, ['telemMAP', 'hudPressure', 'hudHR', 'hudO2', 'telemSpo2', 'telemFlow', 'telemCO', 'telemTemp', 'telemPh',
    'cvRhythmText', 'cvRhythmTech', 'cvReadyPill', 'cvLiveTag', 'cvNeuralSync', 'cvStability', 'telemFidelity', 'volVal', 'cvHoloMode']);
  assert.deepEqual(shown, {
    telemMAP: '93', hudPressure: '121/73 mmHg', hudHR: '72 BPM', hudO2: '98%', telemSpo2: '98.0 %', telemFlow: '49.0 cm/s', telemCO: '4.1 L/min',
    telemTemp: '37.0°C', telemPh: '7.41', cvRhythmText: 'Normal healthy heartbeat', cvRhythmTech: '(sinus rhythm)', cvReadyPill: 'READY',
    cvLiveTag: '● LIVE', cvNeuralSync: 'OPTIMAL', cvStability: '98%', telemFidelity: '98.4%', volVal: '5000', cvHoloMode: 'ACTIVE',
  });
  assert.match(await page.textContent('#cvScienceOutcome'), /^OUTCOME — Healthy sinus\. With your controls \(HR 72, SV 70, TPR 1\.20, Vol 5000\): BP 121\/73, CO 4\.08 L\/min, flow 68\.0 mL\/s, SpO₂ 98\.0%\.\nLIVE — HR 72 bpm/);
  assert.equal(await page.textContent('#cvScienceBody .cv-science-heading'), 'How blood moves through the heart');
  assert.equal(await page.isVisible('#circAlarmBanner'), false);
  assert.match(await page.textContent('#circPhaseTag'), /^(SQUEEZE \(systole\)|FILL \(diastole\))$/);
  assert.match(await page.textContent('#cvLatencyMs'), /^\d+ms$/);

  const data = JSON.parse((await downloadOf(page, 'btnExport')).body.toString('utf8'));
  assert.equal(data.telemetry.map, 93);
  assert.equal(data.telemetry.rhythmLabel, 'SINUS');

  // Sliders outside their range or broken never put NaN on screen.
  await page.evaluate(() => {
    const hr = document.getElementById('hrSlider');
    hr.setAttribute('min', '-1000');
    hr.value = '-500';
    document.getElementById('tprSlider').value = 'abc';
  });
  await page.clock.runFor(100);
  const odd = await page.evaluate(() => document.querySelector('.cv-grid').innerText);
  assert.doesNotMatch(odd, /NaN|undefined|Infinity/);
  assert.equal(await page.textContent('#hudHR'), '40 BPM');
  await page.evaluate(() => {
    document.getElementById('hrSlider').value = '72';
    document.getElementById('tprSlider').value = '12';
  });
});

app.test('EMERGENCY STOP: the coronaries are selected, the alarm shows at once, the heart stops after about 1.5 s; RESET TO HEALTHY brings the beat and the opening view back', async ({ page }) => {
  const opening = await labelPlaces(page);
  const healthy = await screenshotBrightness(page);
  await page.click('#btnEmergency');
  assert.equal(await page.inputValue('#eventSelect'), 'heart_attack');
  assert.equal(await page.textContent('#cvSelectedName'), 'Coronary Arteries (simplified)');
  await page.clock.runFor(50);
  assert.equal(await page.isVisible('#circAlarmBanner'), true);
  assert.equal(await page.textContent('#circAlarmText'), '⚠ WARNING: Abnormal rhythm — Heart muscle short of blood');
  assert.deepEqual(await texts(page, ['cvReadyPill', 'cvLiveTag', 'cvCauseTitle']), { cvReadyPill: 'WARNING', cvLiveTag: '● ALARM', cvCauseTitle: 'CAUSES — Heart attack (MI)' });
  assert.equal(await page.locator('#cvStage.alarm').count(), 1);
  await page.clock.runFor(1300);
  assert.notEqual(await page.textContent('#hudHR'), '0 BPM', 'still beating at 1.35 s');
  await page.clock.runFor(350);
  assert.deepEqual(await texts(page, ['circAlarmText', 'hudHR', 'circPhaseTag', 'cvRhythmText', 'cvNeuralSync', 'telemTemp']), {
    circAlarmText: '⚠ WARNING: Heart attack — heartbeat stopped (asystole)', hudHR: '0 BPM', circPhaseTag: 'STOPPED',
    cvRhythmText: 'Heart stopped — no beat', cvNeuralSync: 'OFFLINE', telemTemp: '35.2°C',
  });
  await app.screenshot('simulations-circulation-arrest');
  const isolated = await screenshotBrightness(page);
  // A closer look at the coronaries, as a class would take before the reset.
  await page.click('#cvHierTree [data-id="coronary"]');
  await page.clock.runFor(50);
  assert.notDeepEqual(await labelPlaces(page), opening, 'the camera went to the coronaries');

  await page.click('#btnRecalibrate');
  await expectMessage(page, 'Reset complete — normal healthy heartbeat (sinus rhythm) restored.', 'success');
  await page.clock.runFor(100);
  assert.deepEqual(await texts(page, ['cvReadyPill', 'hudHR', 'cvRhythmText']), { cvReadyPill: 'READY', hudHR: '72 BPM', cvRhythmText: 'Normal healthy heartbeat' });
  assert.equal(await page.isVisible('#circAlarmBanner'), false);
  assert.equal(await page.inputValue('#eventSelect'), 'normal');
  // The whole heart is back, not the coronaries alone over a dark stage: the card and list name the
  // heart, and the picture is nearer the healthy one than the isolated one.
  assert.equal(await page.textContent('#cvSelectedName'), 'Heart (organ)');
  assert.deepEqual(await activeStructures(page), ['heart']);
  assert.deepEqual(await labelPlaces(page), opening, 'the camera is back on the opening view');
  const reset = await screenshotBrightness(page);
  assert.ok(healthy - isolated > 3, `isolating the coronaries darkens the stage (${healthy} → ${isolated})`);
  assert.ok(reset - isolated > (healthy - isolated) / 2, `after the reset the stage is ${reset} bright (healthy ${healthy}, isolated ${isolated})`);
});

app.test('scenarios: hypertension, haemorrhage, heart failure; PAUSE then RUN', async ({ page }) => {
  await page.selectOption('#eventSelect', 'hypertension');
  assert.equal(await page.inputValue('#tprSlider'), '24');
  assert.deepEqual(await page.locator('#tprSeg .cv-seg-btn.active').allTextContents(), ['HIGH']);
  await page.click('#cvBtnExplode');
  await page.click('#cvBtnExplode');
  assert.equal(await page.inputValue('#tprSlider'), '24', 'mode buttons leave the tightness alone');
  await page.clock.runFor(100);
  assert.deepEqual(await texts(page, ['telemMAP', 'cvRhythmText']), { telemMAP: '172', cvRhythmText: 'High pressure strain' });
  await page.click('#tprSeg [data-tpr="12"]');

  await page.selectOption('#eventSelect', 'hemorrhage');
  await page.clock.runFor(3000);
  assert.deepEqual(await texts(page, ['volVal', 'telemPh', 'cvRhythmText']), { volVal: '2800', telemPh: '7.28', cvRhythmText: 'Too little blood volume' });
  assert.equal(await page.inputValue('#volSlider'), '2800');
  assert.equal(await page.textContent('#telemSpo2'), '87.0 %');

  await page.selectOption('#eventSelect', 'heart_failure');
  await page.clock.runFor(100);
  assert.deepEqual(await texts(page, ['hudHR', 'telemTemp', 'cvRhythmText']), { hudHR: '88 BPM', telemTemp: '36.6°C', cvRhythmText: 'Weak pump — heart failure' });

  await page.click('#cvBtnPlayPause');
  assert.equal(await page.textContent('#cvBtnPlayPause'), '▶ PLAY');
  const frozen = await page.textContent('#cvLatencyMs');
  await page.selectOption('#eventSelect', 'normal');
  await page.clock.runFor(100);
  assert.equal(await page.textContent('#hudHR'), '72 BPM', 'a scenario start runs the model again');
  assert.equal(await page.textContent('#cvBtnPlayPause'), '▶ PLAY');
  await page.click('#cvBtnPlayPause');
  assert.equal(await page.textContent('#cvBtnPlayPause'), '⏸ PAUSE');
  assert.ok(frozen);
});

app.test('anatomy: clicking the canvas picks a chamber, search, layers and a schematic structure', async ({ page }) => {
  await page.clock.runFor(100); // the viewer reports selections once it has run a frame
  await page.click('#cvBtnResetCam');
  const lv = await screenPoint(page, [-0.3, -0.16, 0.02]);
  await page.mouse.click(lv.x, lv.y);
  await page.clock.runFor(50);
  assert.equal(await page.textContent('#cvSelectedName'), 'Left Ventricle');
  assert.equal(await page.textContent('#cvSelectedClinical'), 'Clinical: MI often damages LV wall and drops cardiac output.');
  assert.deepEqual(await activeStructures(page), ['lv']);

  await page.click('#cvBtnResetCam');
  await page.locator('#cvLayerToggles input[data-layer="chambers"]').uncheck();
  const hidden = await screenPoint(page, [0.52, 0.68, 0.1]);
  await page.mouse.click(hidden.x, hidden.y);
  await page.clock.runFor(50);
  assert.notEqual(await page.textContent('#cvSelectedName'), 'Right Atrium', 'a hidden chamber is never picked');
  await page.locator('#cvLayerToggles input[data-layer="chambers"]').check();

  await page.fill('#cvStructSearch', '  VALVE ');
  assert.deepEqual(await page.locator('#cvHierTree .cv-hier-item').evaluateAll((items) => items.map((i) => i.dataset.id)), ['tricuspid', 'mitral', 'aortic_valve', 'pulm_valve']);
  await page.fill('#cvStructSearch', '<img src=x onerror="window.__pwned=1">');
  assert.equal(await page.locator('#cvHierTree .cv-hier-item').count(), 0);
  await page.fill('#cvStructSearch', 'x'.repeat(1000));
  assert.equal(await page.locator('#cvHierTree .cv-hier-item').count(), 0);
  await page.fill('#cvStructSearch', 'fossa');
  await page.click('#cvHierTree [data-id="fossa_ovalis"]');
  assert.deepEqual(await texts(page, ['cvSelectedName', 'cvSelectedGeo']), { cvSelectedName: 'Fossa Ovalis', cvSelectedGeo: 'Schematic / coming soon' });
  await page.click('#cvBtnResetCam');
  const box = await page.locator('#circCanvas').boundingBox();
  await page.mouse.click(box.x + 10, box.y + box.height - 6); // the floor, under everything
  await page.clock.runFor(50);
  assert.equal(await page.textContent('#cvSelectedName'), 'Heart (organ)');
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  await page.fill('#cvStructSearch', '');

  const shot = await downloadOf(page, 'cvBtnScreenshot');
  assert.match(shot.name, /^tessary-heart-\d+\.png$/);
  assert.deepEqual([...shot.body.subarray(1, 4)], [0x50, 0x4e, 0x47], 'a PNG file');
  assert.deepEqual(await openDialogs(page), []);
});

app.test('leaving by the back link, ten visits and signing out leave nothing running', async ({ page }) => {
  await page.clock.resume();
  await page.click('#backToSims');
  await page.waitForSelector('.sim-subject-tabs');
  const baseline = await simCounters(page);
  await expectNothingLeft(page, 'back link', baseline);
  for (let visit = 1; visit <= 10; visit += 1) {
    await playEpisode(page, visit % 2 ? 'sci-ch2-ep1' : 'sci-ch2-ep2', '#circCanvas');
    await waitForHeart(page);
    await page.click('#backToSims');
    await page.waitForSelector('.sim-subject-tabs');
  }
  await expectNothingLeft(page, 'ten visits', baseline);
  assert.equal(await page.locator('.cv-label-layer, .sim3d-label, .cv-measure-label').count(), 0, 'the label layer is gone');
  await playEpisode(page, 'sci-ch2-ep1', '#circCanvas');
  await waitForHeart(page);
  await page.click('#logout-btn');
  await page.waitForSelector('#loginForm', { timeout: 60000 });
  await expectNothingLeft(page, 'sign-out', baseline);
  assert.deepEqual(pageErrors, []);
});
