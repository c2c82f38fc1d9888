// The page's only way to the native side: the program's commands and the SQL bridge's built-ins.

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

/** The program's version, from the native configuration. */
export function appVersion() {
  return invokeCommand('plugin:app|version');
}

/** A handle on one database of the SQL bridge. */
export class SqlDatabase {
  /** @param {string} path the connection string, e.g. "sqlite:tessary.db" */
  constructor(path) {
    this.path = path;
  }

  /** Loads (creating and migrating when needed) and answers a handle. */
  static async load(path) {
    const loaded = await invokeCommand('plugin:sql|load', { db: path });
    return new SqlDatabase(loaded);
  }

  /** A handle for an already loaded connection string; makes no call. */
  static get(path) {
    return new SqlDatabase(path);
  }

  /**
   * Runs one statement.
   * @returns {Promise<{lastInsertId: number, rowsAffected: number}>}
   */
  async execute(query, values) {
    const [rowsAffected, lastInsertId] = await invokeCommand('plugin:sql|execute', {
      db: this.path,
      query,
      values: values ?? [],
    });
    return { lastInsertId, rowsAffected };
  }

  /** Runs one query and answers its rows as objects keyed by column name. */
  select(query, values) {
    return invokeCommand('plugin:sql|select', { db: this.path, query, values: values ?? [] });
  }

  /**
   * Runs several statements as one unit: all take effect or none. A value written
   * `{ $lastInsertId: k }` stands for the row id inserted by the unit's statement k (0-based).
   * `expectChanges` (or `requireChange: true`, meaning 1) makes the unit fail unless the statement
   * changed at least that many rows; the rejection is then exactly `failText` when given.
   * `onError: 'skip'` lets a constraint failure of that statement pass without changing anything.
   * Rejects with one error text, "statement <k>: <why>" for a failing statement.
   * @param {Array<{query: string, values?: unknown[], expectChanges?: number, requireChange?: boolean,
   *   failText?: string, onError?: 'skip'}>} statements
   * @returns {Promise<Array<{rowsAffected: number, lastInsertId: number}>>}
   */
  executeUnit(statements) {
    return invokeCommand('plugin:sql|execute_batch', { db: this.path, statements });
  }

  close(path) {
    return invokeCommand('plugin:sql|close', { db: path });
  }
}
