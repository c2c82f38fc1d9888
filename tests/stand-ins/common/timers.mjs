// Delays that a stand-in's stop() can cut short, so no pending timer keeps the process alive.
export function makeSleeper() {
  const timers = new Set();
  return {
    sleep: (ms) => new Promise((resolve) => {
      const timer = setTimeout(() => { timers.delete(timer); resolve(); }, ms);
      timers.add(timer);
    }),
    cancelAll() {
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
    },
  };
}
