// The push: every row of the school's synced tables, each encrypted on its own, sent to the
// cloud in batches.

import { supabaseUpsertSyncRecords } from '../native/commands.js';
import { getDatabase } from '../native/database.js';
import { encryptBackup } from './backupFormat.js';
import { mapOrdered } from './concurrency.js';
import { getDeviceId } from './deviceId.js';
import { errorText } from '../native/errorText.js';
import { cloudStatus, saveSyncSettings } from './syncSettings.js';
import { prepareSyncRow, syncRowKey, syncTables } from './syncTables.js';

/** Records per upload command. */
export const syncBatchSize = 40;
/**
 * Rows encrypted at once. Every row derives its own key (120,000 PBKDF2 rounds), which the web
 * view's crypto runs off the script thread; several at once use several cores.
 */
export const syncEncryptConcurrency = 8;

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

const selectStatement = (table) =>
  table === 'schools' ? 'SELECT * FROM schools WHERE id = ?' : `SELECT * FROM ${table} WHERE school_id = ?`;

/** The school's rows that have a key, table by table in sync order. A table that cannot be read is passed over. */
async function* keyedPayloads(db, schoolId) {
  for (const table of syncTables) {
    let rows;
    try {
      rows = await db.select(selectStatement(table), [schoolId]);
    } catch {
      continue;
    }
    for (const row of rows) {
      const payload = prepareSyncRow(table, row);
      const rowKey = syncRowKey(table, payload);
      if (rowKey !== '') yield { table, rowKey, payload };
    }
  }
}

/**
 * The school's records in push order, encrypted several at a time and ahead of the consumer.
 * Rejects when the database handle cannot be had or an encryption fails.
 * @returns {AsyncGenerator<SyncRecord>}
 */
async function* syncRecordStream(schoolId, schoolCode, passphrase, deviceId, pushTime) {
  const db = await getDatabase();
  yield* mapOrdered(
    keyedPayloads(db, schoolId),
    { concurrency: syncEncryptConcurrency, ahead: 2 * syncBatchSize },
    async ({ table, rowKey, payload }) => ({
      school_code: schoolCode,
      table_name: table,
      row_key: rowKey,
      device_id: deviceId,
      payload_cipher: await encryptBackup(JSON.stringify(payload), passphrase),
      deleted: 0,
      updated_at: pushTime,
    }),
  );
}

/**
 * Every keyed row of every synced table of the school as a `SyncRecord`, each encrypted with
 * its own salt; one device id and one time for all. Rejects when the database handle cannot be
 * had or an encryption fails.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {string} passphrase
 * @returns {Promise<SyncRecord[]>}
 */
export async function buildSyncRecords(schoolId, schoolCode, passphrase) {
  const deviceId = await getDeviceId();
  const pushTime = new Date().toISOString();
  const records = [];
  for await (const record of syncRecordStream(schoolId, schoolCode, passphrase, deviceId, pushTime)) {
    records.push(record);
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
 * Sends every row of the school to the cloud in batches of 40, each batch waited for before the
 * next; encryption of the following rows goes on meanwhile, so only a few batches are held at
 * once. On success the school's `last_row_sync_at` becomes now, its failure count 0 and its
 * dirty marks are deleted. On failure the batches already sent stay in the cloud and the
 * record is left alone. Never rejects.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {string} passphrase
 * @returns {Promise<PushResult>}
 */
export async function pushSyncRecords(schoolId, schoolCode, passphrase) {
  const status = await cloudStatus();
  if (!status?.configured) return { ok: false, count: 0, error: null, nag: true };
  let count = 0;
  try {
    const deviceId = await getDeviceId();
    const pushTime = new Date().toISOString();
    let batch = [];
    const send = async () => {
      await supabaseUpsertSyncRecords({ records: batch });
      count += batch.length;
      batch = [];
    };
    for await (const record of syncRecordStream(schoolId, schoolCode, passphrase, deviceId, pushTime)) {
      batch.push(record);
      if (batch.length === syncBatchSize) await send();
    }
    if (batch.length > 0) await send();
    await saveSyncSettings(schoolId, { last_row_sync_at: new Date().toISOString(), sync_fail_count: 0 });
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
