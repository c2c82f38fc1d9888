// A synced table's rows as both directions of the row sync see them: each with its key within
// the table, the payload text a push sends and the fingerprint that tells a changed row from one
// this computer already pushed or pulled.

import { fingerprintOf } from './rowFingerprints.js';
import { prepareSyncRow, syncRowKey } from './syncTables.js';

const selectStatement = (table) =>
  table === 'schools' ? 'SELECT * FROM schools WHERE id = ?' : `SELECT * FROM ${table} WHERE school_id = ?`;

/** Row ids per read of noted rows (well under the database's limit of parameters). */
const notedReadSize = 500;

/**
 * The row's members in name order as JSON text: the window's database bridge answers a row's
 * members in no fixed order, so the same row can read as different texts.
 */
function canonicalText(payload) {
  return JSON.stringify(Object.keys(payload).sort().map((name) => [name, payload[name]]));
}

/** The fingerprint of a row payload, whatever the order of its members. */
export const payloadFingerprint = (payload) => fingerprintOf(canonicalText(payload));

function keyedRows(table, rows) {
  const keyed = [];
  for (const row of rows) {
    const payload = prepareSyncRow(table, row);
    const rowKey = syncRowKey(table, payload);
    if (rowKey === '') continue;
    const text = JSON.stringify(payload);
    keyed.push({ table, rowKey, text, print: payloadFingerprint(payload) });
  }
  return keyed;
}

/**
 * The table's keyed rows with their payload text and its fingerprint, in the order read; only
 * the rows with the given row ids when `rowIds` is given. Answers null when the table cannot be read.
 * @param {number[]} [rowIds]
 * @returns {Promise<Array<{table: string, rowKey: string, text: string, print: string}> | null>}
 */
export async function readKeyedRows(db, schoolId, table, rowIds) {
  try {
    if (!rowIds) return keyedRows(table, await db.select(selectStatement(table), [schoolId]));
    const keyed = [];
    for (let start = 0; start < rowIds.length; start += notedReadSize) {
      const ids = rowIds.slice(start, start + notedReadSize);
      const rows = await db.select(`${selectStatement(table)} AND rowid IN (${ids.map(() => '?').join(', ')})`, [schoolId, ...ids]);
      keyed.push(...keyedRows(table, rows));
    }
    return keyed;
  } catch {
    return null;
  }
}
