// Dirty marks: a school's rows of cloud_sync_queue, noting that it has changes waiting for a
// push. A successful push deletes them.

import { getDatabase } from '../native/database.js';
import { syncTables } from './syncTables.js';

/** The upsert of `count` marks as one statement: one write to disk for them all. */
const markStatement = (count) =>
  `INSERT INTO cloud_sync_queue (school_id, table_name, row_key, op, updated_at, attempts) VALUES ${Array.from(
    { length: count },
    () => "(?, ?, ?, 'upsert', datetime('now'), 0)",
  ).join(', ')} ON CONFLICT(school_id, table_name, row_key) DO UPDATE SET updated_at=datetime('now'), op='upsert'`;

/**
 * Marks rows of the school as changed, all or none. Never rejects: marks that cannot be written
 * are dropped.
 * @param {number} schoolId
 * @param {Array<[string, string]>} marks [table name, row key] pairs
 */
async function writeMarks(schoolId, marks) {
  try {
    const db = await getDatabase();
    await db.execute(markStatement(marks.length), marks.flatMap(([table, rowKey]) => [schoolId, table, rowKey]));
  } catch {
    // Nothing reads the marks yet; a lost one costs nothing.
  }
}

/**
 * Marks a table (or one row of it) of the school as changed. Never rejects: a mark that cannot
 * be written is dropped.
 * @param {number} schoolId
 * @param {string} tableName
 * @param {string} [rowKey] "*" (the whole table) unless given
 */
export function markDirty(schoolId, tableName, rowKey = '*') {
  return writeMarks(schoolId, [[tableName, rowKey]]);
}

/**
 * Marks every synced table of the school in one statement (one per table cost a disk write each,
 * which delayed the next save by a second on a busy machine). Never rejects.
 * @param {number} schoolId
 */
export function markAllDirty(schoolId) {
  return writeMarks(schoolId, syncTables.map((table) => [table, '*']));
}
