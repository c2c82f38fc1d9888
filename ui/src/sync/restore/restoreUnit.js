// The statements of one restore, built as a single unit of work for the SQL bridge.
//
// Only table names from the fixed list below and column names the local table really has go
// into statement text; every value is a positional parameter, except a BLOB: the bridge binds no
// bytes, so a BLOB goes in as an X'…' literal, which is made here of hex digits alone.

import { backupTableNames } from '../../native/tables.js';
import { backupFormat } from '../backup/backupFormat.js';
import { tableColumns } from '../rows/pullWrites.js';

export const unsupportedFormatText = 'Unsupported backup format.';
export const noSchoolRecordText = 'Backup has no school record.';

/**
 * The tables replaced after the school row, parents before the rows that refer to them: the
 * snapshot's order without `schools`.
 * @type {ReadonlyArray<string>}
 */
export const restoreTableOrder = Object.freeze(
  backupTableNames.filter((table) => table !== 'schools'),
);

const schoolColumns = ['id', 'school_name', 'school_code', 'phone', 'email', 'username', 'password_hash', 'created_at'];

const sameId = (a, b) => a !== null && a !== undefined && b !== null && b !== undefined && String(a) === String(b);
const isBindable = (value) => value === null || typeof value === 'string' || typeof value === 'number';
const isByte = (value) => Number.isInteger(value) && value >= 0 && value <= 255;
// A BLOB as the SQL bridge reads it, and so as a snapshot keeps it: a list of byte values.
const isBytes = (value) => Array.isArray(value) && value.every(isByte);
const hexDigits = Array.from({ length: 256 }, (_, byte) => byte.toString(16).padStart(2, '0'));
const isRowObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

/** The envelope's school row: the first row of its `schools` member, or undefined. */
export function schoolRowOf(envelope) {
  const rows = envelope?.tables?.schools;
  return Array.isArray(rows) ? rows[0] : undefined;
}

/** The school code the backup names: the envelope's, else its school row's. */
export function backupSchoolCode(envelope) {
  const code = envelope?.school_code ?? schoolRowOf(envelope)?.school_code;
  return code === null || code === undefined ? '' : String(code);
}

/**
 * Checks what can be checked before the database is touched. Throws an Error with
 * "Unsupported backup format." or "Backup has no school record."; the latter also when the
 * school row is not the row of the school the envelope names (its rows would then be deleted
 * under one school and written back under another).
 * @param {unknown} envelope
 */
export function checkEnvelope(envelope) {
  if (!isRowObject(envelope) || envelope.format !== backupFormat) throw new Error(unsupportedFormatText);
  const school = schoolRowOf(envelope);
  if (!isRowObject(school) || !sameId(school.id, envelope.school_id)) throw new Error(noSchoolRecordText);
}

/**
 * The refusal for a backup whose school id is taken on this computer by a school with another
 * code: restoring it would rename that school and delete its rows.
 * @param {string} backupCode
 * @param {number|string} schoolId
 * @param {string} localCode
 */
export function otherSchoolText(backupCode, schoolId, localCode) {
  return `Backup belongs to school ${backupCode}, but this computer's school #${schoolId} is ${localCode}. Nothing was restored.`;
}

/**
 * The local school that has the envelope's school id, or null.
 * @param {import('../../native/database.js').SqlDatabase} db
 * @returns {Promise<{id: number, school_code: string} | null>}
 */
export async function localSchoolOf(db, envelope) {
  const rows = await db.select('SELECT id, school_code FROM schools WHERE id = ?', [envelope.school_id]);
  return rows[0] ?? null;
}

/**
 * Throws an Error with `otherSchoolText` when the envelope's school id belongs to another local
 * school (one with a different code).
 * @param {import('../../native/database.js').SqlDatabase} db
 */
export async function checkSchoolOwnership(db, envelope) {
  const local = await localSchoolOf(db, envelope);
  const code = backupSchoolCode(envelope);
  if (local && String(local.school_code) !== code) {
    throw new Error(otherSchoolText(code, envelope.school_id, String(local.school_code)));
  }
}

/**
 * The values of one row as statement text and parameters: each value a "?" with the value bound,
 * a BLOB an X'…' literal with its bytes, and any other value (one no backup of this program holds,
 * such as an object or true) a "?" bound to NULL. Answers the marks, the values and how many
 * values became NULL that way.
 * @param {unknown[]} rowValues
 */
function valuesSql(rowValues) {
  const marks = [];
  const values = [];
  let emptied = 0;
  for (const value of rowValues) {
    if (isBytes(value)) {
      let hex = '';
      for (const byte of value) hex += hexDigits[byte];
      marks.push(`X'${hex}'`);
    } else {
      marks.push('?');
      if (isBindable(value)) values.push(value);
      else {
        values.push(null);
        emptied += 1;
      }
    }
  }
  return { marks: marks.join(', '), values, emptied };
}

/**
 * The school row's upsert: new name, contact, user name and password hash; the local code and
 * creation time stay. The update happens only while the local row still has the backup's code,
 * and the statement must change a row, so a school that took this id in the meantime fails the
 * unit instead of being overwritten. Answers the statement and how many values became NULL.
 */
function schoolStatement(envelope) {
  const school = schoolRowOf(envelope);
  const code = backupSchoolCode(envelope);
  const { marks, values, emptied } = valuesSql(schoolColumns.map((name) => school[name] ?? null));
  return {
    statement: {
      query:
        `INSERT INTO schools (${schoolColumns.join(', ')}) VALUES (${marks}) ` +
        'ON CONFLICT(id) DO UPDATE SET school_name=excluded.school_name, phone=excluded.phone, ' +
        'email=excluded.email, username=excluded.username, password_hash=excluded.password_hash ' +
        'WHERE schools.school_code = ?',
      values: [...values, code],
      requireChange: true,
      failText: otherSchoolText(code, envelope.school_id, 'another school'),
    },
    emptied,
  };
}

/**
 * The insert of one backup row and how many of its values became NULL, or null when the row is
 * left out: not an object, of another school, with no column of the local table, or with an id
 * that is neither a number nor a text. A row whose `id` belongs to another local school is not
 * replaced (the statement then inserts nothing); a row the database refuses is skipped inside
 * the unit.
 */
function rowStatement(table, row, columns, schoolId) {
  if (!isRowObject(row) || !sameId(row.school_id, schoolId)) return null;
  const names = Object.keys(row).filter((name) => columns.has(name));
  if (names.length === 0) return null;
  const hasId = columns.has('id') && row.id !== null && row.id !== undefined;
  // Rows refer to each other by id: a row whose id cannot be carried has no place to go.
  if (hasId && !isBindable(row.id)) return null;
  const { marks, values, emptied } = valuesSql(names.map((name) => row[name]));
  const list = names.join(', ');
  if (hasId) {
    return {
      statement: {
        query:
          `INSERT OR REPLACE INTO ${table} (${list}) SELECT ${marks} ` +
          `WHERE NOT EXISTS (SELECT 1 FROM ${table} WHERE id = ? AND school_id <> ?)`,
        values: [...values, row.id, schoolId],
        onError: 'skip',
      },
      emptied,
    };
  }
  return { statement: { query: `INSERT OR REPLACE INTO ${table} (${list}) VALUES (${marks})`, values, onError: 'skip' }, emptied };
}

/**
 * @typedef {object} RestorePlan
 * @property {object[]} statements the unit of work
 * @property {number} firstRow the index of the first row insert: each statement from there on
 *   writes one backup row, and one that changes no row left its row out
 * @property {number} emptiedValues values written as NULL, because no column can hold them
 * @property {number} leftOutRows backup rows with no statement (see `rowStatement`)
 */

/**
 * The whole restore as one list of statements: the school row, the deletes of the school's rows
 * (children first), then the backup's rows (parents first), with what it cannot bring back. The
 * envelope must have passed `checkEnvelope`. Reads each table's columns once.
 * @param {import('../../native/database.js').SqlDatabase} db
 * @param {import('../backup/backupFormat.js').BackupEnvelope} envelope
 * @returns {Promise<RestorePlan>}
 */
export async function buildRestoreUnit(db, envelope) {
  const schoolId = envelope.school_id;
  const school = schoolStatement(envelope);
  const statements = [school.statement];
  let emptiedValues = school.emptied;
  let leftOutRows = 0;
  for (const table of [...restoreTableOrder].reverse()) {
    statements.push({ query: `DELETE FROM ${table} WHERE school_id = ?`, values: [schoolId] });
  }
  const firstRow = statements.length;
  const columnsCache = new Map();
  for (const table of restoreTableOrder) {
    const rows = envelope.tables[table];
    if (!Array.isArray(rows) || rows.length === 0) continue;
    const columns = await tableColumns(db, table, columnsCache);
    for (const row of rows) {
      const insert = rowStatement(table, row, columns, schoolId);
      if (insert) {
        statements.push(insert.statement);
        emptiedValues += insert.emptied;
      } else {
        leftOutRows += 1;
      }
    }
  }
  return { statements, firstRow, emptiedValues, leftOutRows };
}
