import { test } from 'node:test';
import assert from 'node:assert/strict';

import { mapOrdered } from '../../src/sync/rows/concurrency.js';

const later = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function collect(generator) {
  const out = [];
  for await (const value of generator) out.push(value);
  return out;
}

test('mapOrdered keeps the order, never runs more than the limit and works ahead of the consumer', async () => {
  let running = 0;
  let peak = 0;
  const started = [];
  const fn = async (n) => {
    started.push(n);
    running += 1;
    peak = Math.max(peak, running);
    await later((7 - (n % 7)) * 2); // later items often finish first
    running -= 1;
    return n * 10;
  };
  const items = Array.from({ length: 30 }, (_, i) => i);
  assert.deepEqual(await collect(mapOrdered(items, { concurrency: 4, ahead: 12 }, fn)), items.map((n) => n * 10));
  assert.equal(peak, 4);

  // While the consumer waits on something else, work goes on up to `ahead` items.
  started.length = 0;
  const generator = mapOrdered(items, { concurrency: 4, ahead: 12 }, fn);
  await generator.next();
  // However slow the machine, the work gets that far, and then stops there.
  for (const deadline = Date.now() + 10000; started.length < 13 && Date.now() < deadline;) await later(10);
  await later(100);
  assert.equal(started.length, 13, 'the first item and twelve more');
  await generator.return();
});

test('mapOrdered reads an asynchronous source and throws a failure when its turn comes', async () => {
  async function* source() {
    for (let i = 0; i < 6; i += 1) {
      await later(1);
      yield i;
    }
  }
  const seen = [];
  await assert.rejects(
    (async () => {
      for await (const value of mapOrdered(source(), { concurrency: 3, ahead: 6 }, async (n) => {
        if (n === 3) throw new Error('row 3 failed');
        return n;
      })) {
        seen.push(value);
      }
    })(),
    /row 3 failed/,
  );
  assert.deepEqual(seen, [0, 1, 2]);
});
