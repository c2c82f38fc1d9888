// Continuous animations (the scan lines) stop while nobody is watching: the window hidden,
// another window focused, or no pointer or key input for `restAfterMs`. <html> then carries
// `at-rest` and the stylesheet pauses every animation, so a page left open does not keep the
// computer's processors busy; the next input starts them again.

export const restAfterMs = 15000;

const inputEvents = ['pointermove', 'pointerdown', 'keydown', 'wheel', 'touchstart'];

/**
 * Keeps `at-rest` on the document element up to date from now on.
 * @param {{doc?: Document, win?: Window, restAfter?: number,
 *   timers?: {setTimeout: Function, clearTimeout: Function}}} [options]
 */
export function pauseAnimationsAtRest({ doc = document, win = window, restAfter = restAfterMs, timers = globalThis } = {}) {
  let idle = false;
  let timer = null;
  const update = () => doc.documentElement.classList.toggle('at-rest', idle || doc.hidden || !doc.hasFocus());
  const restSoon = () => {
    if (timer !== null) timers.clearTimeout(timer);
    timer = timers.setTimeout(() => {
      idle = true;
      update();
    }, restAfter);
  };
  const touched = () => {
    restSoon();
    if (idle) {
      idle = false;
      update();
    }
  };
  for (const type of inputEvents) win.addEventListener(type, touched, { capture: true, passive: true });
  doc.addEventListener('visibilitychange', update);
  win.addEventListener('focus', update);
  win.addEventListener('blur', update);
  restSoon();
  update();
}
