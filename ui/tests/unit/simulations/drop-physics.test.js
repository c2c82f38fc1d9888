import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  advanceDrop,
  dropBodies,
  dropFinished,
  dropHeight,
  dropOutcomeText,
  dropSettings,
  maxDropStep,
  minDropStep,
  startDrop,
  stepDrop,
} from '../../../src/features/simulations/drop-physics.js';
import { frameStep } from '../../../src/features/simulations/runtime.js';

/** Runs a whole drop at a steady frame rate; answers the drop and the frames drawn. */
function runDrop(sliders, framesPerSecond, frameLimit = 100000) {
  const drop = startDrop(dropSettings(sliders));
  const dt = frameStep(0, 1000 / framesPerSecond, minDropStep, maxDropStep);
  let frames = 0;
  while (!dropFinished(drop) && frames < frameLimit) {
    advanceDrop(drop, dt);
    frames += 1;
  }
  return { drop, frames };
}

const near = (actual, expected, tolerance, message) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${message}: ${actual} is not within ${tolerance} of ${expected}`);

test('landing times and impact speeds match the lab at the start settings and in vacuum', () => {
  const cases = [
    // sliders, frames per second, coin time, feather time, coin impact
    [{ gravity: 10, atmo: 10, coinMass: 5 }, 60, 1.62, 6.55, 14.1],
    [{ gravity: 10, atmo: 0, coinMass: 5 }, 60, 1.57, 1.57, 15.4],
    // Model time: a computer drawing 20 frames a second shows the same fall.
    [{ gravity: 10, atmo: 10, coinMass: 5 }, 20, 1.62, 6.57, 14.1],
    [{ gravity: 10, atmo: 10, coinMass: 5 }, 144, 1.62, 6.55, 14.1],
  ];
  for (const [sliders, fps, coinTime, featherTime, coinImpact] of cases) {
    const { drop } = runDrop(sliders, fps);
    const label = `${JSON.stringify(sliders)} at ${fps} fps`;
    near(drop.times[0], coinTime, 0.02, `${label} coin time`);
    near(drop.times[1], featherTime, 0.03, `${label} feather time`);
    near(drop.impacts[0], coinImpact, 0.1, `${label} coin impact`);
  }
});

test('in vacuum both bodies land in the same frame; in air the feather stays under its terminal speed', () => {
  const vacuum = startDrop(dropSettings({ atmo: 0 }));
  let landedTogether = null;
  while (!dropFinished(vacuum)) {
    const landed = advanceDrop(vacuum, 1 / 60);
    if (landed.length) landedTogether ??= landed;
  }
  assert.deepEqual(landedTogether, [0, 1]);

  const air = startDrop(dropSettings({}));
  let fastestFeather = 0;
  while (!dropFinished(air)) {
    advanceDrop(air, 1 / 60);
    fastestFeather = Math.max(fastestFeather, air.bodies[1].v, air.impacts[1]);
  }
  assert.ok(fastestFeather < 1.91 && fastestFeather > 1.8, `feather peaked at ${fastestFeather}`);
});

test('stepDrop stays finite and at rest where the guards apply', () => {
  const [coin] = dropBodies();
  const cases = [
    ['mass 0', { ...coin, mass: 0, y: 1, v: 2 }, 9.8, 1.225],
    ['negative air density', { ...coin, y: 1, v: 2 }, 9.8, -5],
    ['gravity 0', coin, 0, 1.225],
    ['huge step', coin, 9.8, 1.225, 1e9],
  ];
  for (const [name, body, g, rho, dt = 0.016] of cases) {
    const next = stepDrop(body, g, rho, dt);
    assert.ok(Number.isFinite(next.y) && Number.isFinite(next.v), name);
  }
  assert.deepEqual(stepDrop(coin, 0, 1.225, 0.033), { ...coin, y: 0, v: 0, landed: false }, 'nothing falls without gravity');

  const atFloor = stepDrop({ ...coin, y: dropHeight + 3, v: 5 }, 9.8, 0, 0.016);
  assert.equal(atFloor.y, dropHeight);
  assert.equal(atFloor.v, 0);
  assert.equal(atFloor.landed, true);
  const markedLanded = stepDrop({ ...coin, y: 4, v: 5, landed: true, impactSpeed: 7 }, 9.8, 0, 0.016);
  assert.deepEqual([markedLanded.y, markedLanded.impactSpeed], [dropHeight, 7]);
  const reachesFloor = stepDrop({ ...coin, y: 11.99, v: 10 }, 9.8, 0, 0.016);
  assert.equal(reachesFloor.landed, true);
  assert.ok(reachesFloor.impactSpeed >= 10);
});

test('gravity 0 never ends a drop; a coin-mass change mid-drop applies from the next step', () => {
  assert.equal(runDrop({ gravity: 0 }, 60, 2000).drop.bodies.some((b) => b.landed), false);

  const light = startDrop(dropSettings({ coinMass: 1 }));
  const changed = startDrop(dropSettings({ coinMass: 1 }));
  for (let i = 0; i < 30; i += 1) {
    advanceDrop(light, 1 / 60);
    advanceDrop(changed, 1 / 60);
  }
  changed.bodies[0] = { ...changed.bodies[0], mass: 0.05 };
  advanceDrop(light, 1 / 60);
  advanceDrop(changed, 1 / 60);
  assert.ok(changed.bodies[0].v > light.bodies[0].v, 'a heavier coin feels less drag');
});

test('dropSettings reads the sliders, with the start values for missing ones', () => {
  const cases = [
    [{}, { g: 9.8, atmospheres: 1, rho: 1.225, coinMass: 0.005 }, ['1.0 G', '1.0 ATM', '5 g']],
    [{ gravity: '25', atmo: '0', coinMass: '50' }, { g: 24.5, atmospheres: 0, rho: 0, coinMass: 0.05 }, ['2.5 G', '0.0 ATM', '50 g']],
    [{ gravity: '', atmo: 'x', coinMass: null }, { g: 9.8, atmospheres: 1, rho: 1.225, coinMass: 0.005 }, ['1.0 G', '1.0 ATM', '5 g']],
  ];
  for (const [sliders, numbers, labels] of cases) {
    const settings = dropSettings(sliders);
    for (const [key, value] of Object.entries(numbers)) near(settings[key], value, 1e-9, `${JSON.stringify(sliders)} ${key}`);
    assert.deepEqual(Object.values(settings.labels), labels);
  }
});

test('frame steps are clamped at both ends, backwards and missing timestamps included', () => {
  const cases = [
    [0, 16.7, 0.0167],
    [0, 1, minDropStep],
    [1000, 0, minDropStep],
    [0, 1e12, maxDropStep],
    [0, NaN, minDropStep],
    [undefined, 16, minDropStep],
  ];
  for (const [previous, now, expected] of cases) {
    near(frameStep(previous, now, minDropStep, maxDropStep), expected, 1e-9, `${previous} → ${now}`);
  }
});

test('dropOutcomeText names vacuum or air and which body hit first', () => {
  const air = 'SCIENCE BEHIND — Air resistance (drag) grows with speed and area.';
  const vacuum = 'SCIENCE BEHIND — Without air there is no drag force.';
  const cases = [
    [
      { coinTime: 1.6166, featherTime: 6.55, coinImpact: 14.09, featherImpact: 1.87, atmo: 1, g: 9.8 },
      'OUTCOME — Air (≈1.00 ATM): The coin hit first (1.62s vs feather 6.55s). Impact: coin 14.1 m/s, feather 1.9 m/s.\n\n',
      air,
    ],
    [
      { coinTime: 3, featherTime: 2.5, coinImpact: 5, featherImpact: 6, atmo: 0.05, g: 9.8 },
      'OUTCOME — Air (≈0.05 ATM): The feather hit first (2.50s vs coin 3.00s). Impact: coin 5.0 m/s, feather 6.0 m/s.\n\n',
      air,
    ],
    [
      { coinTime: 2, featherTime: 2, coinImpact: 5, featherImpact: 5, atmo: 0.5, g: 9.8 },
      'OUTCOME — Air (≈0.50 ATM): The coin hit first (2.00s vs feather 2.00s).',
      air,
    ],
    [
      { coinTime: 1.5667, featherTime: 1.5667, coinImpact: 15.36, featherImpact: 15.36, atmo: 0.0499, g: 9.8 },
      'OUTCOME — Vacuum (≈0.05 ATM): both objects accelerate equally under g ≈ 9.8 m/s² (Galileo). Fall times: coin 1.57s, feather 1.57s (Δ 0.00s). Impact speeds ≈ coin 15.4 m/s, feather 15.4 m/s.\n\n',
      vacuum,
    ],
  ];
  for (const [input, start, science] of cases) {
    const text = dropOutcomeText(input);
    assert.ok(text.startsWith(start), text);
    assert.ok(text.includes(science), text);
  }
});
