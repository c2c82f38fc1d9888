import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  FpsMonitor, beat, fieldOfView, glassLook, heartScale, labelScale, lightingPreset, loadGfxQuality, measureText, mergeViewState,
  initialViewState, particleCount, particleFraction, particleSpeed, pulseFraction, saveGfxQuality, valveOpening, wholeHeartView,
} from '../../../src/features/simulations/viewer-rules.js';

const storageWith = (value) => ({ getItem: (key) => (key === 'tessary.gfxQuality' ? value : null) });
const throwing = { getItem() { throw new Error('denied'); }, setItem() { throw new Error('full'); } };

test('the saved graphics preset', () => {
  const cases = [['quality', 'quality'], ['performance', 'performance'], ['Quality', 'performance'], ['perf', 'performance'], [null, 'performance']];
  for (const [stored, expected] of cases) assert.equal(loadGfxQuality(storageWith(stored)), expected, String(stored));
  assert.equal(loadGfxQuality(throwing), 'performance');
  assert.equal(loadGfxQuality(null), 'performance');
  assert.doesNotThrow(() => saveGfxQuality(throwing, 'quality'));
  const saved = new Map();
  saveGfxQuality({ setItem: (k, v) => saved.set(k, v) }, 'quality');
  assert.deepEqual([...saved], [['tessary.gfxQuality', 'quality']]);
});

function monitorAt(times) {
  let i = 0;
  const monitor = new FpsMonitor(45, 2800, () => times[i++]);
  return { monitor, answers: times.map(() => monitor.tick()) };
}

test('the frame-rate monitor offers one downgrade after a sustained low rate', () => {
  // 25 fps (40 ms frames) for 6 s: the low time reaches 2800 ms once.
  const slow = Array.from({ length: 150 }, (_, i) => 1000 + i * 40);
  const { answers } = monitorAt(slow);
  const offers = answers.map((a, i) => (a.shouldDowngrade ? i : -1)).filter((i) => i >= 0);
  assert.deepEqual(offers, [70], 'the 70th 40 ms interval brings the low time to 2800 ms');
  assert.equal(Math.round(answers.at(-1).fps), 25);

  const steady = Array.from({ length: 600 }, (_, i) => 1000 + i * (1000 / 60));
  assert.ok(monitorAt(steady).answers.every((a) => !a.shouldDowngrade));

  const odd = monitorAt([5000, 5000, 4990, 5400, 5600]);
  assert.deepEqual(odd.answers.map((a) => a.fps), [60, 60, 60, 60, 5], 'first, zero, backwards and >200 ms deltas are not recorded; 200 ms is');
  assert.deepEqual(odd.monitor.samples, [5]);
});

test('view-state merging', () => {
  const start = initialViewState();
  const next = mergeViewState(start, { layers: { blood: false }, xray: true, transparency: NaN, selectedId: 'ra' });
  assert.equal(next.layers.blood, false);
  assert.equal(next.layers.labels, true);
  assert.equal(start.layers.blood, true, 'the old state is untouched');
  assert.deepEqual([next.xray, next.transparency, next.selectedId], [true, 0.62, 'ra']);
  assert.equal(mergeViewState(next, { selectedId: undefined }).selectedId, null, 'a present key clears the selection');
  assert.equal(mergeViewState(next, {}).selectedId, 'ra');
});

// RESET TO HEALTHY after a scenario: the heart must be whole again, or a screenshot shows a black stage.
test('the whole-heart view undoes what a scenario isolated and keeps the user’s own settings', () => {
  const start = initialViewState();
  const cases = [
    ['a heart attack', { layers: { coronary: true }, electricalMode: false, selectedId: 'coronary' }],
    ['an arrhythmia', { layers: { conduction: true }, electricalMode: true, selectedId: 'his_purkinje' }],
    ['a structure the user picked, glass and modes set', { selectedId: 'aorta', transparency: 0.4, xray: true, exploded: true, layers: { blood: false } }],
    ['nothing isolated', {}],
  ];
  for (const [name, patch] of cases) {
    const isolated = mergeViewState(start, patch);
    const whole = mergeViewState(isolated, wholeHeartView());
    assert.deepEqual(whole, { ...isolated, selectedId: null, electricalMode: false }, `${name}: only the isolation goes`);
  }
});

test('a narrow canvas widens the field of view so the same width fits', () => {
  const halfWidth = (fov, aspect) => Math.tan((fov * Math.PI) / 360) * aspect;
  assert.equal(fieldOfView(1.2), 38);
  assert.equal(fieldOfView(2.2), 38);
  assert.equal(fieldOfView(0), 38);
  for (const aspect of [0.6, 0.9, 1.1]) {
    assert.ok(Math.abs(halfWidth(fieldOfView(aspect), aspect) - halfWidth(38, 1.2)) < 1e-12, `aspect ${aspect}`);
  }
});

test('lighting, glass and measuring', () => {
  assert.deepEqual(lightingPreset('bright'), { key: 1.7, rim: null, exposure: 1.25 });
  assert.deepEqual(lightingPreset('cinema'), { key: 1.15, rim: 0.55, exposure: 0.95 });
  assert.deepEqual(lightingPreset('anything'), { key: 1.4, rim: 0.4, exposure: 1.1 });
  assert.deepEqual(glassLook(0.5, false), { opacity: 0.5, transmission: 0.52 });
  assert.deepEqual(glassLook(0.9, true), { opacity: 0.32, transmission: 0.75 });
  assert.equal(measureText(1.5), 'Distance: 1.50 units (~6.0 cm teaching scale)');
});

test('animation arithmetic', () => {
  const close = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-9, `${what}: ${a} != ${b}`);
  const phases = [[0, 0], [Math.PI / 2, 0.25], [3 * Math.PI / 2, 0.75], [-Math.PI / 2, 0.75], [-5 * Math.PI, 0.5], [4 * Math.PI, 0]];
  for (const [phase, u] of phases) close(pulseFraction(phase), u, `pulse at ${phase}`);

  assert.deepEqual(beat(Math.PI / 2, false, 4), { s: 1, p: 1, O: 0.85 });
  assert.deepEqual(beat(Math.PI / 2, true, 4), { s: 0, p: 0, O: 0.85 });
  assert.equal(beat(3 * Math.PI / 2, false, 40).p, 0);
  assert.equal(beat(0, false, 40).O, 1.4);

  assert.equal(heartScale(true, 1, 49, 72), 0.94);
  close(heartScale(false, 1, 36, 72), 1.1, 'scale at 36 mmHg pulse pressure and 72 bpm');
  close(heartScale(false, 1, 100, 200), 1 + 0.1 * 1.4 * 1.25, 'scale capped');

  close(valveOpening(true, 1), 1, 'systolic valve in systole');
  assert.equal(valveOpening(true, -1), 0);
  close(valveOpening(false, -0.5), 0.5 ** 1.6, 'diastolic valve in diastole');

  assert.equal(particleCount(true, 20, 4), 3);
  assert.equal(particleCount(false, 8, 4.08), 8);
  assert.equal(particleCount(false, 20, 4.08), 20, "round(8 + 13.06) = 21, capped by the preset");
  assert.equal(particleCount(false, 40, 8), 28);
  assert.equal(particleCount(false, 20, 1), 11);
  close(particleSpeed(false, 68, 2), 2 * 68 / 140, 'blood speed doubles');
  assert.equal(particleSpeed(true, 68, 1), 0.015);
  assert.equal(particleSpeed(false, 1, 1), 0.08);

  close(particleFraction(0, 0, 0, 8, 1), 0, 'first particle of path 0');
  close(particleFraction(1, 5, 0, 8, 1), (1 * (0.28 + 0.15) * 1.25 + 0.45) % 1, 'aorta surges in systole');
  close(particleFraction(1, 5, 0, 8, -1), (1 * 0.43 * 0.9 + 0.45) % 1, 'no surge in diastole');
  close(particleFraction(1, 3, 4, 8, 1), (0.22 * 0.9 + 0.5 + 0.27) % 1, 'the lung loop moves slowest');
  assert.ok(particleFraction(-3, 2, 1, 8, 1) >= 0);

  assert.deepEqual([labelScale(15), labelScale(14), labelScale(7), labelScale(6.9)], [0.85, 1, 1, 1.1]);
});
