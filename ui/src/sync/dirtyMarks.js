// Dirty marks: a school's rows of cloud_sync_queue, noting that it has changes waiting for a
// push. A successful push deletes them.

import { getDatabase } from '../native/database.js';
import { syncTables } from './syncTables.js';

const markStatement =
  "INSERT INTO cloud_sync_queue (school_id, table_name, row_key, op, updated_at, attempts) VALUES (?, ?, ?, 'upsert', datetime('now'), 0) ON CONFLICT(school_id, table_name, row_key) DO UPDATE SET updated_at=datetime('now'), op='upsert'";

/**
 * Marks a table (or one row of it) of the school as changed. Never rejects: a mark that cannot
 * be written is dropped.
 * @param {number} schoolId
 * @param {string} tableName
 * @param {string} [rowKey] "*" (the whole table) unless given
 */
export async function markDirty(schoolId, tableName, rowKey = '*') {
  try {
    const db = await getDatabase();
    await db.execute(markStatement, [schoolId, tableName, rowKey]);
  } catch {
    // Nothing reads the marks yet; a lost one costs nothing.
  }
}

/**
 * Marks every synced table of the school in one unit of work: one bridge call and one commit
 * instead of one each, so a save's marks hold up the page's next reads only briefly. A mark the
 * database refuses is left out alone. Never rejects.
 * @param {number} schoolId
 */
export async function markAllDirty(schoolId) {
  try {
    const db = await getDatabase();
    await db.executeUnit(syncTables.map((table) => ({ query: markStatement, values: [schoolId, table, '*'], onError: 'skip' })));
  } catch {
    // As for markDirty: a lost mark costs nothing.
  }
}
