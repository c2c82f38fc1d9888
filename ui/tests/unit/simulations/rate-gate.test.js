import { test } from 'node:test';
import assert from 'node:assert/strict';

import { rateGate } from '../../../src/features/simulations/rate-gate.js';

/** Which of the frame times open a fresh gate. */
const openings = (intervalMs, times) => {
  const gate = rateGate(intervalMs);
  return times.filter((now) => gate.due(now));
};

test('a rate gate opens at most once per interval of frame time', () => {
  const cases = [
    ['the first frame always draws', 50, [1000], [1000]],
    ['60 fps frames draw every third', 50, [0, 16.7, 33.3, 50, 66.7, 83.3, 100], [0, 50, 100]],
    ['30 fps frames draw every other', 50, [0, 33.3, 66.7, 100, 133.3], [0, 66.7, 133.3]],
    ['frames slower than the interval all draw', 50, [0, 80, 160], [0, 80, 160]],
    ['exactly one interval later draws', 500, [0, 499, 500, 999], [0, 500]],
    ['a clock that went back draws and starts again', 50, [1000, 1020, 10, 40, 60], [1000, 10, 60]],
    ['a time that is not a number draws, and the next time starts again', 50, [0, 10, NaN, 20, 30], [0, NaN, 20]],
  ];
  for (const [what, interval, times, expected] of cases) assert.deepEqual(openings(interval, times), expected, what);
});
