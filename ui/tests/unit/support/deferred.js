// A promise answered by hand, and a wait until the promises already answered have run on.

/** A promise with its resolve and reject at hand. */
export function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

/** Resolves once the callbacks of promises settled so far have run. */
export const settle = () => new Promise((resolve) => setImmediate(resolve));
