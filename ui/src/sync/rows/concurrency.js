// Running many independent asynchronous steps (one key derivation per row) several at a time
// while keeping their results in order.

/**
 * Applies `fn` to each item of `source` with at most `concurrency` calls running at once, and
 * yields the results in the source's order. Up to `ahead` results are prepared before the
 * consumer asks for them, so work goes on while the consumer awaits something else (a network
 * send). A rejection of `fn` (or of the source) is thrown when its turn comes; later work is
 * then abandoned.
 * @template T, R
 * @param {AsyncIterable<T> | Iterable<T>} source
 * @param {{concurrency: number, ahead?: number}} limits
 * @param {(item: T) => Promise<R>} fn
 * @returns {AsyncGenerator<R>}
 */
export async function* mapOrdered(source, { concurrency, ahead = concurrency }, fn) {
  const slots = semaphore(Math.max(1, concurrency));
  const iterator = (source[Symbol.asyncIterator] ?? source[Symbol.iterator]).call(source);
  const window = Math.max(1, ahead, concurrency);
  /** @type {Promise<R>[]} */
  const queue = [];
  let exhausted = false;

  const fill = async () => {
    while (!exhausted && queue.length < window) {
      const step = await iterator.next();
      if (step.done) {
        exhausted = true;
        break;
      }
      const result = slots.run(() => fn(step.value));
      // Awaited in turn below; until then a rejection must not count as unhandled.
      result.catch(() => {});
      queue.push(result);
    }
  };

  try {
    await fill();
    while (queue.length > 0) {
      const next = queue.shift();
      const value = await next;
      await fill();
      yield value;
    }
  } finally {
    if (!exhausted) await iterator.return?.();
  }
}

/** A counting semaphore; a freed slot passes straight to the longest waiter. */
function semaphore(limit) {
  let running = 0;
  const waiting = [];
  return {
    async run(task) {
      if (running >= limit) await new Promise((resolve) => waiting.push(resolve));
      else running += 1;
      try {
        return await task();
      } finally {
        const next = waiting.shift();
        if (next) next();
        else running -= 1;
      }
    },
  };
}
