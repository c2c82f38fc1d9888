import { test } from 'node:test';
import assert from 'node:assert/strict';

import { drawEcgTrace, nextTraceOffset, skipEcgTrace, tracePeriod, traceY } from '../../../src/features/simulations/heart-trace.js';

const H = 72;
const b = 0.55 * H;

test('beat period', () => {
  for (const [hr, period] of [[72, 76], [180, 54], [190, 52], [40, 82], [0, 90], [400, 28]]) assert.equal(tracePeriod(hr), period, `at ${hr}`);
});

test('each regular period has exactly one spike column and one dip column', () => {
  for (const [hr, offset] of [[72, 0], [72, 13.7], [180, 1000.25], [40, 5]]) {
    const P = tracePeriod(hr);
    const columns = Array.from({ length: P * 3 }, (_, x) => traceY(x, offset, { heartRate: hr, arrested: false, irregular: false, height: H }));
    for (let period = 0; period < 3; period++) {
      const slice = columns.slice(period * P, (period + 1) * P);
      assert.equal(slice.filter((y) => y === b - 0.38 * H).length, 1, `spike at ${hr} bpm`);
      assert.equal(slice.filter((y) => y === b + 0.12 * H).length, 1, `dip at ${hr} bpm`);
      assert.ok(slice.some((y) => y < b && y > b - 0.1 * H - 1e-9), 'a T wave');
    }
  }
});

test('arrested and irregular traces', () => {
  const flat = Array.from({ length: 280 }, (_, x) => traceY(x, 10, { heartRate: 0, arrested: true, irregular: true, height: H }));
  assert.ok(flat.every((y) => Math.abs(y - b) <= 1.5));
  const P = tracePeriod(80);
  const wobbly = traceY(3, 0, { heartRate: 80, arrested: false, irregular: true, height: H });
  assert.equal(wobbly, b + 8 * Math.sin(0.8 * 3), 'every third period wobbles');
  assert.equal(traceY(P + Math.floor(0.35 * P), 0, { heartRate: 80, arrested: false, irregular: true, height: H }), b - 0.38 * H);
  assert.equal(nextTraceOffset(10, 80, false), 12.8);
  assert.equal(nextTraceOffset(10, 80, true), 10.4);
});

test('drawing one frame strokes every column and answers the next offset', () => {
  const calls = [];
  const ctx = new Proxy({}, {
    get: (target, name) => (name in target ? target[name] : (...args) => calls.push([name, ...args])),
    set: (target, name, value) => { target[name] = value; return true; },
  });
  const next = drawEcgTrace(ctx, { width: 280, height: H, heartRate: NaN, arrested: false, irregular: false, offset: undefined });
  assert.equal(next, 1.8);
  assert.equal(calls.filter(([n]) => n === 'lineTo').length, 20 + 279, 'grid lines every 14 px, then the trace');
  assert.ok(calls.flat().every((v) => typeof v !== 'number' || Number.isFinite(v)));
  assert.equal(ctx.shadowBlur, 0);
});

test('a frame whose trace is not drawn scrolls it exactly as drawing would', () => {
  const sink = new Proxy({}, { get: () => () => {}, set: () => true });
  const cases = [
    [72, false, 0], [180, false, 1000.25], [0, true, 13.5], [NaN, false, undefined], [Infinity, true, NaN], [40, false, -Infinity],
  ];
  for (const [heartRate, arrested, offset] of cases) {
    const drawn = drawEcgTrace(sink, { width: 280, height: H, heartRate, arrested, irregular: false, offset });
    assert.equal(skipEcgTrace({ heartRate, arrested, offset }), drawn, `${heartRate} bpm, arrested ${arrested}, offset ${offset}`);
  }
});
