// Lets work that runs on animation frames happen less often than the frames. With software GL,
// every frame in which anything outside the 3D canvas changes costs a repaint and a recomposite of
// the page, so texts and strips that would change every frame are refreshed a few times a second.

/**
 * A gate that opens at most once per `intervalMs` of frame time. The first call opens it, and so
 * does a time that is not a finite number or lies before the last opening (a restarted clock).
 */
export function rateGate(intervalMs) {
  let last = null;
  return {
    due(now) {
      if (last !== null && Number.isFinite(now) && now >= last && now - last < intervalMs) return false;
      last = now;
      return true;
    },
  };
}
