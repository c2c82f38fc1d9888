// A read that a page's `load` starts and hands on still pending: attach shows its outcome (its
// failure included), or the render is dropped when the user moves on first. Marked handled here,
// so a read that fails unseen is never reported as an unhandled rejection.

/**
 * The read itself, marked as handled; awaiting it still rejects when it fails.
 * @template T
 * @param {Promise<T>} reading
 * @returns {Promise<T>}
 */
export function pendingRead(reading) {
  reading.catch(() => {});
  return reading;
}
