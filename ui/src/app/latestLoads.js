// Loads of one list on a page: of two loads of the same list only the later one draws, and only
// while the page is the one shown (`ctx.isCurrent()` when the read arrives); a load begun once the
// user has left reads nothing. Every load still answers its caller, so a save that awaits its
// list's redraw goes on to show its own message.

/** What a dropped read answers: nothing, ever. */
const never = new Promise(() => {});

/**
 * The loads of one list. `load(steps)` starts one, unless the page is no longer the one shown
 * (then it answers at once): `steps(shown)` reads and draws, awaiting each
 * read through `shown(read)`, which settles as the read does (value or failure) while this is the
 * list's latest load and the page is current, and never settles otherwise, so what follows it
 * draws only on the list it was written for. `load` answers once the steps have ended or a read
 * was dropped (the user moved on, or another load of the list began); it rejects only when the
 * steps throw.
 * @param {import('./router.js').PageContext} ctx
 * @returns {(steps: (shown: <T>(read: T | Promise<T>) => Promise<T>) => Promise<void>) => Promise<void>}
 */
export function latestLoads(ctx) {
  let latest = 0;
  return (steps) => {
    if (!ctx.isCurrent()) return Promise.resolve();
    const ticket = ++latest;
    return new Promise((ended, failed) => {
      // Checked when the read arrives, as the router's `ctx.when` does; a dropped read ends the
      // load, so the caller is answered all the same.
      const kept = () => ticket === latest && ctx.isCurrent();
      const shown = async (read) => {
        try {
          const value = await read;
          if (kept()) return value;
        } catch (error) {
          if (kept()) throw error;
        }
        ended();
        return never;
      };
      steps(shown).then(ended, failed);
    });
  };
}
