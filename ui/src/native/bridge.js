// The page's only transport to the native side: the entry point the desktop shell (or the test
// harness) puts into the page. Callers name commands through commands.js, never here.

/**
 * The entry point the desktop shell (or the test harness) puts into the page.
 * @returns {{ invoke: (cmd: string, args?: object, options?: unknown) => Promise<unknown> }}
 */
function entryPoint() {
  const bridge = globalThis.__TESSARY__;
  if (!bridge || typeof bridge.invoke !== 'function') {
    throw 'the native bridge is not available';
  }
  return bridge;
}

/** True when the page runs inside the program (the desktop shell or the harness). */
export function hasNativeBridge() {
  return typeof globalThis.__TESSARY__?.invoke === 'function';
}

/**
 * Calls a native command by name. Resolves with its JSON result; rejects with its error text.
 * @param {string} cmd
 * @param {object} [args]
 * @param {unknown} [options]
 */
export function invokeCommand(cmd, args = {}, options) {
  try {
    return entryPoint().invoke(cmd, args, options);
  } catch (error) {
    return Promise.reject(error);
  }
}
