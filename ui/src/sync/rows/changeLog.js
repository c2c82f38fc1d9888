// Which synced rows were written since the school's last good push, noted by the database itself:
// triggers on the synced tables append the school and row id of every inserted, updated or
// deleted row to a local log (never synced, never backed up). A push then reads and compares
// only the noted rows instead of the whole school, and a full run with nothing noted since its
// last backup can tell that the school's data is unchanged.
//
// The log is only trusted for a school after a push that compared every row while the triggers
// were in place, and only while the database's schema stays exactly as it was then (any table,
// column or trigger change moves the schema mark): a dropped trigger, a rebuilt table or a log
// that cannot be read sends the next push back to comparing every row.

import { fingerprintOf, rowTableStatements } from './rowFingerprints.js';
import { syncTables } from './syncTables.js';

const logTable = 'sync_row_changes';
const baselineTable = 'sync_change_baselines';

const createStatements = [
  `CREATE TABLE IF NOT EXISTS ${logTable} (
    change_id INTEGER PRIMARY KEY AUTOINCREMENT,
    school_id INTEGER,
    table_name TEXT NOT NULL,
    row_ref INTEGER
  )`,
  `CREATE TABLE IF NOT EXISTS ${baselineTable} (
    school_id INTEGER PRIMARY KEY,
    schema_mark TEXT NOT NULL
  )`,
];

const events = [
  ['insert', 'INSERT', 'NEW'],
  ['update', 'UPDATE', 'NEW'],
  ['delete', 'DELETE', 'OLD'],
];

/** The triggers that note the synced tables' writes, by name. */
const triggers = new Map(
  syncTables.flatMap((table) =>
    events.map(([suffix, event, row]) => {
      const name = `sync_note_${table}_${suffix}`;
      const owner = table === 'schools' ? 'id' : 'school_id';
      // A plain insert into a table with no unique key: it can never conflict, so the writing
      // statement's own conflict clause (OR IGNORE, OR REPLACE) cannot swallow the note.
      const body =
        `${name} AFTER ${event} ON ${table} BEGIN ` +
        `INSERT INTO ${logTable} (school_id, table_name, row_ref) VALUES (${row}.${owner}, '${table}', ${row}.rowid); END`;
      // The database keeps a trigger's text from its name on, after "CREATE TRIGGER ".
      return [name, { create: `CREATE TRIGGER IF NOT EXISTS ${body}`, stored: `CREATE TRIGGER ${body}` }];
    }),
  ),
);

const watchedNames = [...syncTables, logTable];
/**
 * The log's state in one read: the schema version, the newest note number ever given out, the
 * school's baseline, and the definitions of the synced tables, the log and their triggers (one
 * row each; a single row with no definition when there is none).
 */
const stateQuery =
  'SELECT s.version, s.newest, s.baseline, m.type, m.name, m.tbl_name, m.sql FROM (SELECT ' +
  '(SELECT schema_version FROM pragma_schema_version) AS version, ' +
  `(SELECT seq FROM sqlite_sequence WHERE name = '${logTable}') AS newest, ` +
  `(SELECT schema_mark FROM ${baselineTable} WHERE school_id = ?) AS baseline) AS s ` +
  `LEFT JOIN sqlite_master AS m ON m.tbl_name IN (${watchedNames.map(() => '?').join(', ')}) ` +
  'ORDER BY m.type, m.name';
/** Fails to compile unless the log table can be read as the log. */
const logCheck = `SELECT change_id, school_id, table_name, row_ref FROM ${logTable} LIMIT 0`;

const unitOf = (queries) => queries.map((query) => ({ query, values: [] }));
const dropTriggers = () => [...triggers.keys()].map((name) => `DROP TRIGGER IF EXISTS ${name}`);

/**
 * @typedef {object} ChangeLogState
 * @property {string} schemaMark the schema version and a fingerprint of the synced tables', the
 *   log's and the triggers' definitions: any table, column or trigger change moves it
 * @property {number} newest the newest note number given out so far (0 before the first)
 * @property {string|null} baseline the schema mark under which the school's log was last
 *   trusted, or null
 */

/**
 * Makes the log, its baselines and its triggers where missing (a trigger of ours that says
 * anything else is made again), and the row tables too unless `withRowTables` is false: every
 * table the sync makes is made before the schema is marked, since one made later would change
 * the schema under the mark just taken. A log table that cannot be read as the log is dropped
 * with its triggers and made again (a trigger writing into a broken log would fail every write
 * of the school's tables). Answers the log's state for the school. Rejects when the database
 * refuses.
 * @param {import('../../native/database.js').SqlDatabase} db
 * @param {number} [schoolId]
 * @param {{withRowTables?: boolean}} [options]
 * @returns {Promise<ChangeLogState>}
 */
export async function ensureChangeLog(db, schoolId, { withRowTables = true } = {}) {
  const made = [...(withRowTables ? rowTableStatements : []), ...createStatements];
  try {
    await db.executeUnit(unitOf([...made, logCheck]));
  } catch (error) {
    // Only the check failing means a broken log; any other refusal reaches the caller.
    if (!String(error?.message ?? error).startsWith(`statement ${made.length}:`)) throw error;
    await db.executeUnit(unitOf([...dropTriggers(), `DROP TABLE IF EXISTS ${logTable}`, ...made]));
  }
  const readState = () => db.select(stateQuery, [schoolId, ...watchedNames]);
  let rows = await readState();
  const stored = new Map(rows.filter((r) => r.type === 'trigger').map((r) => [r.name, r.sql]));
  // A trigger of ours that is missing or says anything else is made again.
  const wrong = [...triggers].filter(([name, { stored: text }]) => stored.get(name) !== text);
  if (wrong.length > 0) {
    await db.executeUnit(
      wrong.flatMap(([name, { create }]) => [
        { query: `DROP TRIGGER IF EXISTS ${name}`, values: [] },
        { query: create, values: [] },
      ]),
    );
    rows = await readState();
  }
  const [{ version, newest, baseline }] = rows;
  const master = rows.filter((r) => r.type !== null && r.type !== undefined);
  return {
    schemaMark: `${version}:${fingerprintOf(JSON.stringify(master.map((r) => [r.type, r.name, r.tbl_name, r.sql])))}`,
    newest: Number(newest) || 0,
    baseline: typeof baseline === 'string' ? baseline : null,
  };
}

/**
 * What the school's log says before a push: `trusted` when the school's baseline was taken under
 * this very schema; `upTo` the newest note the push covers (the newest at `log`'s reading when
 * not trusted); `rows` the noted row ids by table (only read when trusted). Never rejects:
 * anything that fails answers an untrusted state, and the push compares every row.
 * @param {import('../../native/database.js').SqlDatabase} db
 * @param {number} schoolId
 * @param {() => Promise<ChangeLogState>} log the run's state of the log
 * @returns {Promise<{trusted: boolean, schemaMark: string|null, upTo: number, rows: Map<string, number[]>}>}
 */
export async function readChanges(db, schoolId, log) {
  const untrusted = { trusted: false, schemaMark: null, upTo: 0, rows: new Map() };
  try {
    const { schemaMark, newest, baseline } = await log();
    if (baseline !== schemaMark) return { ...untrusted, schemaMark, upTo: newest };
    const notes = await db.select(`SELECT change_id, table_name, row_ref FROM ${logTable} WHERE school_id = ?`, [schoolId]);
    const rows = new Map();
    let upTo = 0;
    for (const note of notes) {
      upTo = Math.max(upTo, Number(note.change_id) || 0);
      if (!syncTables.includes(note.table_name) || !Number.isSafeInteger(note.row_ref)) continue;
      if (!rows.has(note.table_name)) rows.set(note.table_name, new Set());
      rows.get(note.table_name).add(note.row_ref);
    }
    return { trusted: true, schemaMark, upTo, rows: new Map([...rows].map(([t, ids]) => [t, [...ids]])) };
  } catch {
    return untrusted;
  }
}

/**
 * After a push the cloud confirmed whole: forgets the school's notes up to `upTo` and, when the
 * push compared every row under a known schema, trusts the log from now on. Answers false when
 * the log could not be brought up to date (the next push then compares every row). Never rejects.
 * @param {import('../../native/database.js').SqlDatabase} db
 * @param {number} schoolId
 * @param {{trusted: boolean, schemaMark: string|null, upTo: number}} state as `readChanges` answered
 */
export async function settleChanges(db, schoolId, state) {
  try {
    const statements = [{ query: `DELETE FROM ${logTable} WHERE school_id = ? AND change_id <= ?`, values: [schoolId, state.upTo] }];
    if (!state.trusted && state.schemaMark !== null) {
      statements.push({
        query:
          `INSERT INTO ${baselineTable} (school_id, schema_mark) VALUES (?, ?) ` +
          'ON CONFLICT(school_id) DO UPDATE SET schema_mark = excluded.schema_mark',
        values: [schoolId, state.schemaMark],
      });
    }
    await db.executeUnit(statements);
    return true;
  } catch {
    await distrustChanges(db, schoolId);
    return false;
  }
}

/**
 * Stops trusting the school's log (a restore, a fingerprint table made again): the next push
 * compares every row. Never rejects.
 * @param {import('../../native/database.js').SqlDatabase} db
 * @param {number} schoolId
 */
export async function distrustChanges(db, schoolId) {
  try {
    await db.execute(`DELETE FROM ${baselineTable} WHERE school_id = ?`, [schoolId]);
  } catch {
    // Without the table there is no baseline to trust.
  }
}

/**
 * A mark of everything written to the synced tables up to the log's state: the schema mark and
 * the newest note ever given out (the log's numbers are never reused). Equal marks mean that no
 * synced row was inserted, updated or deleted between them.
 * @param {ChangeLogState} state
 * @returns {string}
 */
export function writeMark({ schemaMark, newest }) {
  return `${schemaMark}:${newest}`;
}

/**
 * Drops the log, its triggers and every school's baseline when the log exists: a computer whose
 * cloud is no longer set up would otherwise note every write for a push that never comes. A later
 * push compares every row once, as the first one did. Never rejects.
 * @param {import('../../native/database.js').SqlDatabase} db
 */
export async function retireChangeLog(db) {
  try {
    const found = await db.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", [logTable]);
    if (found.length === 0) return;
    await db.executeUnit([
      ...[...triggers.keys()].map((name) => ({ query: `DROP TRIGGER IF EXISTS ${name}`, values: [] })),
      { query: `DROP TABLE IF EXISTS ${logTable}`, values: [] },
      { query: `DELETE FROM ${baselineTable}`, values: [] },
    ]);
  } catch {
    // Tried again by the next run without a cloud.
  }
}
