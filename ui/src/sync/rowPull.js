// The pull: the school's records that changed in the cloud since its last row sync, decrypted
// and written into the local database.
//
// Only table names from the fixed list and column names the table really has go into statement
// text; every value is a positional parameter.

import { supabaseFetchSyncRecords } from '../native/commands.js';
import { getDatabase } from '../native/database.js';
import { decryptBackup, wrongPassphraseText } from './backupFormat.js';
import { mapOrdered } from './concurrency.js';
import { cloudStatus, loadSyncSettings, saveSyncSettings } from './syncSettings.js';
import { isSyncTable, syncTableIndex } from './syncTables.js';

/** Records decrypted at once (one key derivation each). */
export const pullDecryptConcurrency = 8;
/** Statements per unit of work sent to the database. */
const applyChunkSize = 200;

/**
 * The table's column names, read once per pull (`cache` holds them for the pull).
 * @param {import('../native/database.js').SqlDatabase} db
 * @param {string} table a name from the fixed list
 * @param {Map<string, Promise<Set<string>>>} cache
 * @returns {Promise<Set<string>>}
 */
export function tableColumns(db, table, cache) {
  if (!cache.has(table)) {
    cache.set(
      table,
      db.select('SELECT name FROM pragma_table_info(?)', [table]).then((rows) => new Set(rows.map((r) => r.name))),
    );
  }
  return cache.get(table);
}

/** A record's `deleted` is set when true, a non-zero number or a non-empty text. */
function isDeleted(value) {
  if (value === true) return true;
  if (typeof value === 'number') return value !== 0;
  if (typeof value === 'string') return value !== '';
  return false;
}

function isApplicable(record) {
  if (!record || typeof record !== 'object') return false;
  if (typeof record.payload_cipher !== 'string' || record.payload_cipher === '') return false;
  if (isDeleted(record.deleted)) return false;
  return isSyncTable(record.table_name);
}

/**
 * The records as received (oldest first), except that records sharing one time (the records of
 * one push) are put parents first: their order in the cloud is arbitrary, and a row that refers
 * to another must come after it.
 */
function inApplyOrder(records) {
  let group = 0;
  const keyed = records.map((record, index) => {
    if (index > 0 && record.updated_at !== records[index - 1].updated_at) group += 1;
    return { record, group, table: syncTableIndex(record.table_name), index };
  });
  keyed.sort((a, b) => a.group - b.group || a.table - b.table || a.index - b.index);
  return keyed.map((k) => k.record);
}

const sameId = (a, b) => a !== null && a !== undefined && String(a) === String(b);
const isBindable = (value) => value === null || typeof value === 'string' || typeof value === 'number';

/**
 * The statement that writes a pulled row, or null when the row may not or cannot be written.
 * A row is written only into the pulling school: rows of another school (by the payload's
 * `school_id`, for `schools` its `id`) are refused, and a row is never written over a row with
 * the same `id` that belongs to another local school.
 */
async function rowStatement(db, table, row, schoolId, columnsCache, localLogo) {
  const owner = table === 'schools' ? row.id : row.school_id;
  if (!sameId(owner, schoolId)) return null;
  const known = await tableColumns(db, table, columnsCache);
  const columns = Object.keys(row).filter((name) => known.has(name));
  const values = columns.map((name) => row[name]);
  if (!values.every(isBindable)) return null;

  // A logo too long for a row payload arrives as a reference; a computer that never had it
  // pushes its row back without one. Either way the local logo stays: taking the empty value
  // would wipe the logo here, and with the next backup from the vault as well.
  const logoAt = table === 'school_settings' ? columns.indexOf('logo_data_url') : -1;
  if (logoAt >= 0 && (typeof values[logoAt] !== 'string' || values[logoAt] === '')) {
    const logo = await localLogo();
    if (typeof logo === 'string' && logo !== '') values[logoAt] = logo;
  }

  const list = columns.join(', ');
  const marks = columns.map(() => '?').join(', ');
  if (table === 'schools') {
    const updates = columns.filter((c) => c !== 'id').map((c) => `${c}=excluded.${c}`);
    if (updates.length === 0) return null;
    return {
      query: `INSERT INTO schools (${list}) VALUES (${marks}) ON CONFLICT(id) DO UPDATE SET ${updates.join(', ')}`,
      values,
    };
  }
  if (columns.length === 0) return null;
  if (known.has('id') && row.id !== null && row.id !== undefined) {
    return {
      query:
        `INSERT OR REPLACE INTO ${table} (${list}) SELECT ${marks} ` +
        `WHERE NOT EXISTS (SELECT 1 FROM ${table} WHERE id = ? AND school_id IS NOT ?)`,
      values: [...values, row.id, schoolId],
    };
  }
  return { query: `INSERT OR REPLACE INTO ${table} (${list}) VALUES (${marks})`, values };
}

/**
 * Writes the statements in units; answers those that changed nothing (a constraint failure, a
 * refused row) for another try. A unit that fails as a whole is retried statement by statement,
 * so one bad row never costs the others.
 */
async function applyStatements(db, statements) {
  const failed = [];
  let applied = 0;
  for (let start = 0; start < statements.length; start += applyChunkSize) {
    const chunk = statements.slice(start, start + applyChunkSize);
    let results = null;
    try {
      results = await db.executeUnit(chunk.map((s) => ({ ...s, onError: 'skip' })));
    } catch {
      results = null;
    }
    for (let i = 0; i < chunk.length; i += 1) {
      let changed;
      if (results) {
        changed = results[i]?.rowsAffected > 0;
      } else {
        try {
          changed = (await db.execute(chunk[i].query, chunk[i].values)).rowsAffected > 0;
        } catch {
          changed = false;
        }
      }
      if (changed) applied += 1;
      else failed.push(chunk[i]);
    }
  }
  return { applied, failed };
}

/**
 * @typedef {object} PullReport
 * @property {'not_configured'|'empty'|'merged'|'error'} outcome
 * @property {number} fetched records the cloud answered
 * @property {number} applied records written
 * @property {boolean} wrongPassphrase at least one record was decrypted and every decryption
 *   failed as a wrong passphrase does
 */

/**
 * `pullSyncRecords` with the detail the sync run needs. Never rejects.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {string} passphrase
 * @returns {Promise<PullReport>}
 */
export async function pullSyncRecordsWithReport(schoolId, schoolCode, passphrase) {
  const report = { outcome: 'error', fetched: 0, applied: 0, wrongPassphrase: false };
  const status = await cloudStatus();
  if (!status?.configured) return { ...report, outcome: 'not_configured' };
  try {
    const settings = await loadSyncSettings(schoolId);
    const bound = settings.last_row_sync_at;
    const since = typeof bound === 'string' && bound !== '' ? bound : null;
    const records = await supabaseFetchSyncRecords({ schoolCode, since });
    if (!Array.isArray(records) || records.length === 0) return { ...report, outcome: 'empty' };
    report.fetched = records.length;

    const db = await getDatabase();
    const columnsCache = new Map();
    let logo;
    const localLogo = () =>
      (logo ??= db
        .select('SELECT logo_data_url FROM school_settings WHERE school_id = ?', [schoolId])
        .then((rows) => rows[0]?.logo_data_url ?? null));

    let decrypted = 0;
    let wrong = 0;
    const decryptions = mapOrdered(
      inApplyOrder(records.filter(isApplicable)),
      { concurrency: pullDecryptConcurrency, ahead: 4 * pullDecryptConcurrency },
      async (record) => {
        try {
          const text = await decryptBackup(record.payload_cipher.trim(), passphrase);
          decrypted += 1;
          return { record, text };
        } catch (error) {
          decrypted += 1;
          if (error?.message === wrongPassphraseText) wrong += 1;
          return { record, text: null };
        }
      },
    );

    let retry = [];
    let pending = [];
    const flush = async () => {
      const { applied, failed } = await applyStatements(db, pending);
      report.applied += applied;
      retry.push(...failed);
      pending = [];
    };
    for await (const { record, text } of decryptions) {
      if (text === null) continue;
      let statement = null;
      try {
        const row = JSON.parse(text);
        if (row && typeof row === 'object' && !Array.isArray(row)) {
          statement = await rowStatement(db, record.table_name, row, schoolId, columnsCache, localLogo);
        }
      } catch {
        statement = null;
      }
      if (statement) pending.push(statement);
      if (pending.length >= applyChunkSize) await flush();
    }
    await flush();

    // A row whose parent came later in the same pull failed its foreign key: try again now
    // that the others are in, as long as that still gets rows in.
    while (retry.length > 0) {
      const { applied, failed } = await applyStatements(db, retry);
      report.applied += applied;
      retry = failed;
      if (applied === 0) break;
    }

    report.wrongPassphrase = decrypted > 0 && wrong === decrypted;
    if (report.applied > 0) {
      await saveSyncSettings(schoolId, { last_row_sync_at: new Date().toISOString(), sync_fail_count: 0 });
      report.outcome = 'merged';
    } else {
      // Nothing decrypting at all is a wrong passphrase, not an empty cloud.
      report.outcome = report.wrongPassphrase ? 'error' : 'empty';
    }
    return report;
  } catch {
    return { ...report, outcome: 'error' };
  }
}

/**
 * Fetches the school's records newer than its last row sync and writes them into the local
 * database, in the order received (the rows of one push parents first). A record that cannot be
 * decrypted, read or written is passed over. Answers "not_configured", "empty" (nothing new, or
 * nothing could be written), "merged" (at least one row written; `last_row_sync_at` becomes
 * now and the failure count 0) or "error" (the fetch or the settings failed, or no record could
 * be decrypted with the passphrase). Never rejects.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {string} passphrase
 * @returns {Promise<'not_configured'|'empty'|'merged'|'error'>}
 */
export async function pullSyncRecords(schoolId, schoolCode, passphrase) {
  return (await pullSyncRecordsWithReport(schoolId, schoolCode, passphrase)).outcome;
}
