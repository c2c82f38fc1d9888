// The push: the school's rows that are new or changed since this computer last pushed or pulled
// them, all encrypted under one key drawn for the push, sent to the cloud in batches.

import { supabaseUpsertSyncRecords } from '../../native/commands.js';
import { getDatabase } from '../../native/database.js';
import { createSealingKey, encryptWithKey } from '../backup/backupFormat.js';
import { getDeviceId } from './deviceId.js';
import { errorText } from '../../native/errorText.js';
import { distrustChanges, readChanges, settleChanges } from './changeLog.js';
import { readKeyedRows } from './keyedRows.js';
import { fingerprintOf, loadFingerprints, loadFingerprintsOf, rowId, saveFingerprints } from './rowFingerprints.js';
import { syncRun } from '../runContext.js';
import { progressReporter } from '../syncProgress.js';
import { syncTables } from './syncTables.js';

/**
 * Records per upload command: each command is a bridge call and a cloud request (and one per
 * mirror table), so a push of 30,000 rows costs 60 of each rather than 750. About 400 KB of JSON
 * a request, far below what the cloud accepts in its time limit.
 */
export const syncBatchSize = 500;

/**
 * @typedef {object} SyncRecord
 * @property {string} school_code
 * @property {string} table_name
 * @property {string} row_key
 * @property {string} device_id
 * @property {string} payload_cipher `EncryptedText` of the payload's JSON text
 * @property {number} deleted always 0 when pushed
 * @property {string} updated_at the push's time, one value for every record of a push
 */

/** Changed rows held in memory between counting and sending; more are read again. */
const heldRowsLimit = 50000;
/** Confirmed rows whose fingerprints are written together. */
const fingerprintWriteRows = 400;

/**
 * Collects the fingerprints of confirmed batches and writes them in groups, each write going on
 * while the next batches are sent; `flush` writes the rest and waits for all.
 */
function fingerprintWriter(db, schoolId) {
  let pending = [];
  let writing = Promise.resolve();
  const write = () => {
    const entries = pending;
    pending = [];
    writing = writing.then(() => saveFingerprints(db, schoolId, entries));
  };
  return {
    add(entries) {
      pending.push(...entries);
      if (pending.length >= fingerprintWriteRows) write();
    },
    async flush() {
      if (pending.length > 0) write();
      await writing;
    },
  };
}

const isChanged = (prints, row) => prints.get(rowId(row.table, row.rowKey))?.row !== row.print;

async function toRecord(row, sealing, schoolCode, deviceId, pushTime) {
  return {
    school_code: schoolCode,
    table_name: row.table,
    row_key: row.rowKey,
    device_id: deviceId,
    payload_cipher: await encryptWithKey(row.text, sealing),
    deleted: 0,
    updated_at: pushTime,
  };
}

/**
 * Every keyed row of every synced table of the school as a `SyncRecord`, changed or not, all
 * encrypted under one key drawn for the call; one device id and one time for all. Rejects when
 * the database handle cannot be had or the encryption fails.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {string} passphrase
 * @returns {Promise<SyncRecord[]>}
 */
export async function buildSyncRecords(schoolId, schoolCode, passphrase) {
  const db = await getDatabase();
  const deviceId = await getDeviceId();
  const pushTime = new Date().toISOString();
  const sealing = await createSealingKey(passphrase);
  const records = [];
  for (const table of syncTables) {
    for (const row of (await readKeyedRows(db, schoolId, table)) ?? []) {
      records.push(await toRecord(row, sealing, schoolCode, deviceId, pushTime));
    }
  }
  return records;
}

/**
 * @typedef {object} PushResult
 * @property {boolean} ok
 * @property {number} count records sent; 0 unless ok
 * @property {string|null} error
 * @property {boolean} nag true only when the cloud is not configured and nothing was sent
 */

/**
 * The rows a push has to look at, table by table: every row of the school, or only the rows the
 * change log noted since the last good push when the log is trusted. Answers the fingerprints to
 * compare them with and a reader per table (null when the table cannot be read).
 */
async function pushCandidates(db, run) {
  const { schoolId } = run;
  const changes = await readChanges(db, schoolId, run.changeLog);
  if (changes.trusted) {
    try {
      const noted = new Map();
      for (const table of syncTables) {
        const ids = changes.rows.get(table);
        if (ids) noted.set(table, await readKeyedRows(db, schoolId, table, ids));
      }
      const prints = await loadFingerprintsOf(db, schoolId, [...noted.values()].flatMap((rows) => rows ?? []));
      return { changes, prints, tables: [...noted.keys()], read: (table) => readKeyedRows(db, schoolId, table, changes.rows.get(table)), first: noted };
    } catch {
      // The fingerprints of the noted rows cannot be read: compare every row.
    }
  }
  const { prints, rebuilt } = await loadFingerprints(db, schoolId);
  // Fingerprints made again from nothing: the log's notes no longer say what the cloud lacks.
  const full = rebuilt || changes.trusted ? { ...changes, trusted: false, schemaMark: rebuilt ? null : changes.schemaMark } : changes;
  if (rebuilt) await distrustChanges(db, schoolId);
  return { changes: full, prints, tables: syncTables, read: (table) => readKeyedRows(db, schoolId, table), first: new Map() };
}

/**
 * Sends the school's new and changed rows to the cloud in batches of `syncBatchSize`, each waited for
 * before the next, all under one key derived once for the push. A row is "changed" when its
 * payload differs from what this computer last pushed or pulled of it; a confirmed batch
 * updates those fingerprints at once, so after a failure the next push sends exactly what was
 * not confirmed (the fingerprints of confirmed batches are written in groups of 400 rows and
 * at the end, failure or not). Which rows are compared: all of them, or, once a push compared
 * all of them under the database's current schema, only those the change log noted since the
 * last good push (a push that fails, or finds a table it cannot read, keeps the notes). On
 * success the school's `last_row_sync_at` becomes now, its failure count 0 and its dirty marks
 * are deleted; on failure the batches already sent stay in the cloud and the record is left
 * alone. Never rejects.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {string} passphrase
 * @param {{onProgress?: import('../syncProgress.js').SyncProgressCallback}} [options] told the
 *   rows confirmed of the rows to send: first with 0, then after every batch
 * @returns {Promise<PushResult>}
 */
export async function pushSyncRecords(schoolId, schoolCode, passphrase, options = {}) {
  return pushInRun(syncRun(schoolId), schoolCode, passphrase, { onProgress: options?.onProgress });
}

/**
 * `pushSyncRecords` as a step of the run. `ownRecord` false leaves the school's record to the
 * run, which writes the push's success with its own end state.
 * @param {import('../runContext.js').SyncRun} run
 * @param {string} schoolCode
 * @param {string} passphrase
 * @param {{onProgress?: import('../syncProgress.js').SyncProgressCallback, ownRecord?: boolean}} [options]
 * @returns {Promise<PushResult>}
 */
export async function pushInRun(run, schoolCode, passphrase, { onProgress, ownRecord = true } = {}) {
  const { schoolId } = run;
  const status = await run.cloudStatus();
  if (!status?.configured) return { ok: false, count: 0, error: null, nag: true };
  const report = progressReporter(onProgress, 'push');
  let count = 0;
  try {
    const db = await getDatabase();
    const { changes, prints, tables, read, first } = await pushCandidates(db, run);
    let unreadable = false;
    const changedOf = (rows) => {
      if (rows === null) unreadable = true;
      return (rows ?? []).filter((row) => isChanged(prints, row));
    };

    // The changed rows of each table; past `heldRowsLimit` a table's rows are read again when
    // their turn comes rather than held (a first push of a large school).
    const changedByTable = new Map();
    let held = 0;
    let total = 0;
    for (const table of tables) {
      const changed = changedOf(first.has(table) ? first.get(table) : await read(table));
      if (changed.length === 0) continue;
      total += changed.length;
      const keep = held + changed.length <= heldRowsLimit;
      if (keep) held += changed.length;
      changedByTable.set(table, keep ? changed : null);
    }
    first.clear();
    report(0, total);

    if (total > 0) {
      const deviceId = await getDeviceId();
      const pushTime = new Date().toISOString();
      const sealing = await createSealingKey(passphrase);
      const confirmed = fingerprintWriter(db, schoolId);
      let batch = [];
      // One batch is encrypted while the one before it is being uploaded; uploads stay one at a
      // time and in order.
      let waiting = null;
      const upload = async ({ rows, sealed }) => {
        const records = await sealed;
        await supabaseUpsertSyncRecords({ records });
        confirmed.add(rows.map((row, i) => ({ table: row.table, rowKey: row.rowKey, row: row.print, cipher: fingerprintOf(records[i].payload_cipher) })));
        count += rows.length;
        report(count, Math.max(total, count));
      };
      const send = async () => {
        const rows = batch;
        batch = [];
        const sealed = Promise.all(rows.map((row) => toRecord(row, sealing, schoolCode, deviceId, pushTime)));
        // A batch never uploaded (an earlier one failed) must not report its failure twice.
        sealed.catch(() => {});
        const previous = waiting;
        waiting = { rows, sealed };
        if (previous) await upload(previous);
      };
      const sendLast = async () => {
        if (batch.length > 0) await send();
        const last = waiting;
        waiting = null;
        if (last) await upload(last);
      };
      try {
        for (const [table, rows] of changedByTable) {
          // Rows not held are read again: a row edited since the count is sent as it is now.
          const current = rows ?? changedOf(await read(table));
          for (const row of current) {
            batch.push(row);
            if (batch.length === syncBatchSize) await send();
          }
        }
        await sendLast();
      } finally {
        // What the cloud confirmed is remembered even when a later batch failed.
        await confirmed.flush();
      }
    }
    // A table that could not be read was not compared: its notes stay for the next push.
    if (!unreadable) await settleChanges(db, schoolId, changes);
    if (ownRecord) await run.saveRecord({ last_row_sync_at: new Date().toISOString(), sync_fail_count: 0 });
  } catch (error) {
    return { ok: false, count: 0, error: errorText(error), nag: false };
  }
  try {
    const db = await getDatabase();
    await db.execute('DELETE FROM cloud_sync_queue WHERE school_id = ?', [schoolId]);
  } catch {
    // Stale marks are harmless: nothing reads them yet, and the next push deletes them.
  }
  return { ok: true, count, error: null, nag: false };
}
