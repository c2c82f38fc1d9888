// The interface's only way to the school database: the SQL bridge's handle and one shared handle
// per run.
import { sqlClose, sqlExecute, sqlExecuteBatch, sqlLoad, sqlSelect } from './commands.js';
import { ensureIdBlock } from './rowIds.js';
import { applyUiSchema } from './uiSchema.js';

/** A handle on one database of the SQL bridge. */
export class SqlDatabase {
  /** @param {string} path the connection string, e.g. "sqlite:tessary.db" */
  constructor(path) {
    this.path = path;
  }

  /** Loads (creating and migrating when needed) and answers a handle. */
  static async load(path) {
    const loaded = await sqlLoad({ db: path });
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
    const [rowsAffected, lastInsertId] = await sqlExecute({ db: this.path, query, values: values ?? [] });
    return { lastInsertId, rowsAffected };
  }

  /** Runs one query and answers its rows as objects keyed by column name. */
  select(query, values) {
    return sqlSelect({ db: this.path, query, values: values ?? [] });
  }

  /**
   * Runs several statements as one unit: all take effect or none. A value written
   * `{ $lastInsertId: k }` stands for the row id inserted by the unit's statement k (0-based).
   * `expectChanges` (or `requireChange: true`, meaning 1) makes the unit fail unless the statement
   * changed at least that many rows; the rejection is then exactly `failText` when given.
   * `onError: 'skip'` lets a constraint failure of that statement pass without changing anything.
   * Rejects with one error text, "statement <k>: <why>" for a failing statement.
   * @param {UnitStatement[]} statements
   * @returns {Promise<Array<{rowsAffected: number, lastInsertId: number}>>}
   */
  executeUnit(statements) {
    return sqlExecuteBatch({ db: this.path, statements });
  }

  close(path) {
    return sqlClose({ db: path });
  }
}

/**
 * @typedef {object} UnitStatement one statement of a unit of work
 * @property {string} query
 * @property {unknown[]} [values] positional values; `{ $lastInsertId: k }` as described above
 * @property {number} [expectChanges]
 * @property {boolean} [requireChange]
 * @property {string} [failText]
 * @property {'skip'} [onError]
 */

export const DATABASE_URL = 'sqlite:tessary.db';

/** @type {Promise<SqlDatabase> | null} the run's handle, ready once its table statements ran */
let ready = null;

async function loadAndPrepare() {
  const db = await SqlDatabase.load(DATABASE_URL);
  await applyUiSchema(db);
  await ensureIdBlock(db);
  return db;
}

/**
 * Resolves with the run's one database handle, after the first load (the bridge applies the
 * pending migrations), the interface's table statements and the installation's id block. Callers that arrive while the first
 * load is under way share it. A failed load rejects every waiting caller with the bridge's
 * error and is forgotten, so the next call loads again.
 * @returns {Promise<SqlDatabase>}
 */
export function getDatabase() {
  if (!ready) {
    const attempt = loadAndPrepare();
    ready = attempt;
    // Registered before any caller's handler, so a caller that retries from its own catch
    // already starts a new load.
    attempt.catch(() => {
      if (ready === attempt) ready = null;
    });
  }
  return ready;
}

/**
 * Runs one SELECT on the run's database and answers its rows. Rejects with the database's text.
 * @param {string} query
 * @param {unknown[]} [values]
 * @returns {Promise<object[]>}
 */
export async function selectRows(query, values) {
  return (await getDatabase()).select(query, values);
}

/**
 * The read of one school's rows: a function of the school id, its only value, that answers the
 * rows as `selectRows` does.
 * @param {string} query with one `?`, the school id
 * @returns {(schoolId: number) => Promise<object[]>}
 */
export function schoolRows(query) {
  return async (schoolId) => selectRows(query, [schoolId]);
}

/**
 * Runs one SELECT on the run's database and answers its first row, or null when it found none.
 * Rejects with the database's text.
 * @param {string} query
 * @param {unknown[]} [values]
 * @returns {Promise<object|null>}
 */
export async function selectFirst(query, values) {
  const rows = await selectRows(query, values);
  return rows[0] ?? null;
}

/**
 * Runs one write on the run's database and answers its outcome (`rowsAffected`, `lastInsertId`).
 * Rejects with the database's text.
 * @param {string} query
 * @param {unknown[]} [values]
 */
export async function executeStatement(query, values) {
  return (await getDatabase()).execute(query, values);
}

/**
 * Runs one UPDATE of a row picked by its id (and school) on the run's database and answers whether
 * it changed a row. False when no row matched: the row was deleted meanwhile, in another window or
 * on another computer (or the id is not the school's); nothing changed then, and nothing is
 * recreated. A save must not report success on false. Rejects with the database's text.
 * @param {string} query
 * @param {unknown[]} values
 * @returns {Promise<boolean>}
 */
export async function updateExisting(query, values) {
  const { rowsAffected } = await executeStatement(query, values);
  return rowsAffected > 0;
}

/**
 * Runs the statements of one user action on the run's database as one unit of work (see
 * `SqlDatabase.executeUnit`): all take effect or none. Rejects with the database's error text.
 * @param {UnitStatement[]} statements
 */
export async function executeUnit(statements) {
  return (await getDatabase()).executeUnit(statements);
}
