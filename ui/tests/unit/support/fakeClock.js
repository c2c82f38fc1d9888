// Fake timers and a fake clock on Node 18 as on Node 20. From Node 20.11 `mock.timers.enable`
// takes `{ apis, now }` and fakes Date too; Node 18 takes only a list of timer names and has no
// fake Date, so there Date is replaced here and moved by the same calls.

const [major, minor] = process.versions.node.split('.').map(Number);
const nativeDate = major > 20 || (major === 20 && minor >= 11);

/**
 * Fakes `apis` ('setTimeout', 'setInterval', 'Date') of `mock` (the module's or a test's),
 * starting the clock at `now` (milliseconds since 1970).
 * @returns {{ tick: (ms: number) => void, setTime: (ms: number) => void, reset: () => void }}
 */
export function fakeClock(mock, apis, now = 0) {
  if (nativeDate) {
    mock.timers.enable({ apis, now });
    return {
      tick: (ms) => mock.timers.tick(ms),
      setTime: (ms) => mock.timers.setTime(ms),
      reset: () => mock.timers.reset(),
    };
  }
  const timers = apis.filter((api) => api !== 'Date');
  if (timers.length) mock.timers.enable(timers);
  const restoreDate = apis.includes('Date') ? replaceDate(now) : null;
  return {
    tick: (ms) => {
      if (restoreDate) restoreDate.current += ms;
      if (timers.length) mock.timers.tick(ms);
    },
    setTime: (ms) => {
      if (!restoreDate) throw new Error('setTime needs the Date api faked');
      restoreDate.current = ms;
    },
    reset: () => {
      if (timers.length) mock.timers.reset();
      restoreDate?.restore();
    },
  };
}

/** A Date whose `now` and argument-less construction read `clock.current`. */
function replaceDate(now) {
  const RealDate = globalThis.Date;
  const clock = { current: now, restore: () => (globalThis.Date = RealDate) };
  globalThis.Date = class extends RealDate {
    constructor(...args) {
      if (args.length) super(...args);
      else super(clock.current);
    }

    static now() {
      return clock.current;
    }
  };
  return clock;
}
