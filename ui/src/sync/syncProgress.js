// Progress of a long push or pull, reported to whoever started it (the settings panel, the
// sign-in run). The shape is described at the top of index.js.

/**
 * @typedef {object} SyncProgress
 * @property {'pull'|'push'} phase
 * @property {number} done rows handled so far
 * @property {number} total rows this phase handles in all
 * @typedef {(progress: SyncProgress) => void} SyncProgressCallback
 */

/**
 * A reporter for one phase: `report(done, total)` calls the callback, when there is one, with a
 * fresh object. A callback that throws is ignored: progress never stops a run.
 * @param {SyncProgressCallback | null | undefined} onProgress
 * @param {'pull'|'push'} phase
 * @returns {(done: number, total: number) => void}
 */
export function progressReporter(onProgress, phase) {
  if (typeof onProgress !== 'function') return () => {};
  return (done, total) => {
    try {
      onProgress({ phase, done, total });
    } catch {
      // The caller's display failed; the run goes on.
    }
  };
}
