// The pull: the school's records that arrived in the cloud since the newest one this computer
// merged (less a day, for computer clocks that disagree), decrypted and written into the local
// database. Records this computer already holds (the same ciphertext as last pushed or pulled)
// are passed over without decrypting them.

import { supabaseFetchSyncRecords } from '../../native/commands.js';
import { getDatabase } from '../../native/database.js';
import { decryptBackup, wrongPassphraseText } from '../backup/backupFormat.js';
import { mapOrdered } from './concurrency.js';
import {
  fingerprintOf,
  loadFingerprints,
  loadPullMark,
  rowId,
  saveFingerprints,
  savePullMark,
} from './rowFingerprints.js';
import { payloadFingerprint, readKeyedRows } from './keyedRows.js';
import { applyChunkSize, applyStatements, rowStatement } from './pullWrites.js';
import { syncRun } from '../runContext.js';
import { progressReporter } from '../syncProgress.js';
import { isSyncTable, syncTableIndex } from './syncTables.js';

/**
 * Records decrypted at once. Records of one push share their key, derived once; records of
 * computers that salt every row derive one key each.
 */
export const pullDecryptConcurrency = 8;
/** How far before the newest merged record a pull starts again: computer clocks may disagree. */
export const pullOverlapMs = 24 * 60 * 60 * 1000;
/** Merged rows of a table above which the whole table is read back for their fingerprints. */
const mergedReadLimit = 5000;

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

/**
 * @typedef {object} PullReport
 * @property {'not_configured'|'empty'|'merged'|'error'} outcome
 * @property {number} fetched records the cloud answered
 * @property {number} applied records written
 * @property {number} unchanged records passed over because this computer already holds them
 * @property {number} undecryptable records that did not decrypt with the passphrase (another
 *   passphrase, truncated or damaged text, not Base64)
 * @property {number} unreadable records that decrypted to something that is not a row
 * @property {number} refused rows not written: another school's, or refused by the database
 * @property {boolean} wrongPassphrase at least one record was decrypted and every decryption
 *   failed as a wrong passphrase does
 * @property {string|null} problem what failed, in words, or null when nothing did
 */

/**
 * The earliest record time a pull asks for: the newest record merged less a day, or null (all
 * records) when this computer never merged one. Its own pushes do not count: a record pushed
 * here says nothing of what other computers pushed before it.
 */
function pullStart(mark) {
  return mark === null ? null : new Date(Date.parse(mark) - pullOverlapMs).toISOString();
}

/** The newer of two record times (either may be missing or not a time). */
function newerStamp(a, b) {
  const ta = typeof a === 'string' ? Date.parse(a) : NaN;
  const tb = typeof b === 'string' ? Date.parse(b) : NaN;
  if (Number.isNaN(tb)) return Number.isNaN(ta) ? null : a;
  if (Number.isNaN(ta)) return b;
  return tb > ta ? b : a;
}

/** The report's words for the records that could not be merged, or null. */
function problemText(report) {
  const parts = [];
  if (report.undecryptable > 0) parts.push(`${report.undecryptable} could not be decrypted with this passphrase`);
  if (report.unreadable > 0) parts.push(`${report.unreadable} held no readable row`);
  if (report.refused > 0) parts.push(`${report.refused} could not be written here`);
  return parts.length === 0 ? null : `Cloud rows not merged: ${parts.join(', ')}.`;
}

/**
 * Fingerprints of the rows a pull wrote, as they now are in the database (so that the next push
 * sees them unchanged and does not send them back): those written whole and as received from
 * their payload, the others read back.
 */
async function mergedFingerprints(db, schoolId, merged) {
  const entries = [];
  const readBack = [];
  for (const m of merged) {
    if (m.print) entries.push({ table: m.table, rowKey: m.rowKey, row: m.print, cipher: m.cipher });
    else readBack.push(m);
  }
  for (const table of new Set(readBack.map((m) => m.table))) {
    const ofTable = readBack.filter((m) => m.table === table);
    const cipherOf = new Map(ofTable.map((m) => [m.rowKey, m.cipher]));
    const rowIds = [...new Set(ofTable.map((m) => m.rowRef))];
    // Only the merged rows are read: the whole table when they are many, or one came without a
    // usable row id.
    const chosen = rowIds.length <= mergedReadLimit && rowIds.every(Number.isSafeInteger) ? rowIds : undefined;
    for (const row of (await readKeyedRows(db, schoolId, table, chosen)) ?? []) {
      const cipher = cipherOf.get(row.rowKey);
      if (cipher !== undefined) entries.push({ table, rowKey: row.rowKey, row: row.print, cipher });
    }
  }
  return entries;
}

/**
 * `pullSyncRecords` with the detail the sync run needs. Never rejects.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {string} passphrase
 * @param {{onProgress?: import('../syncProgress.js').SyncProgressCallback}} [options] told the
 *   records handled of the records fetched
 * @returns {Promise<PullReport>}
 */
export async function pullSyncRecordsWithReport(schoolId, schoolCode, passphrase, options = {}) {
  return pullInRun(syncRun(schoolId), schoolCode, passphrase, options);
}

/**
 * `pullSyncRecordsWithReport` as a step of the run. Never rejects.
 * @param {import('../runContext.js').SyncRun} run
 * @param {string} schoolCode
 * @param {string} passphrase
 * @param {{onProgress?: import('../syncProgress.js').SyncProgressCallback}} [options]
 * @returns {Promise<PullReport>}
 */
export async function pullInRun(run, schoolCode, passphrase, options = {}) {
  const { schoolId } = run;
  const report = {
    outcome: 'error',
    fetched: 0,
    applied: 0,
    unchanged: 0,
    undecryptable: 0,
    unreadable: 0,
    refused: 0,
    wrongPassphrase: false,
    problem: null,
  };
  const progress = progressReporter(options?.onProgress, 'pull');
  const status = await run.cloudStatus();
  if (!status?.configured) return { ...report, outcome: 'not_configured' };
  try {
    const db = await getDatabase();
    // Tables that cannot be made now are made again where a read misses them.
    await run.rowTables().catch(() => {});
    const since = pullStart(await loadPullMark(db, schoolId));
    const records = await supabaseFetchSyncRecords({ schoolCode, since });
    if (!Array.isArray(records) || records.length === 0) return { ...report, outcome: 'empty' };
    report.fetched = records.length;
    const total = records.length;
    let done = 0;
    progress(0, total);

    const { prints } = await loadFingerprints(db, schoolId);
    const columnsCache = new Map();
    let logo;
    const localLogo = () =>
      (logo ??= db
        .select('SELECT logo_data_url FROM school_settings WHERE school_id = ?', [schoolId])
        .then((rows) => rows[0]?.logo_data_url ?? null));

    const applicable = inApplyOrder(records.filter(isApplicable));
    done = total - applicable.length;
    const isHeld = (record) =>
      prints.get(rowId(record.table_name, String(record.row_key)))?.cipher === fingerprintOf(record.payload_cipher.trim());
    const fresh = applicable.filter((record) => !isHeld(record));
    report.unchanged = applicable.length - fresh.length;
    done += report.unchanged;
    progress(done, total);

    let decrypted = 0;
    let wrong = 0;
    const decryptOne = async (record) => {
      try {
        const text = await decryptBackup(record.payload_cipher.trim(), passphrase);
        decrypted += 1;
        return { record, text };
      } catch (error) {
        decrypted += 1;
        if (error?.message === wrongPassphraseText) wrong += 1;
        return { record, text: null };
      }
    };
    const decryptions = mapOrdered(
      fresh,
      { concurrency: pullDecryptConcurrency, ahead: 4 * pullDecryptConcurrency },
      decryptOne,
    );

    let retry = [];
    let pending = [];
    const merged = [];
    let newestMerged = null;
    const took = (applied) => {
      report.applied += applied.length;
      for (const { meta } of applied) {
        merged.push(meta);
        newestMerged = newerStamp(newestMerged, meta.stamp);
      }
    };
    const flush = async () => {
      const { applied, failed } = await applyStatements(db, pending);
      took(applied);
      retry.push(...failed);
      done += pending.length;
      pending = [];
      progress(done, total);
    };
    for await (const { record, text } of decryptions) {
      if (text === null) {
        report.undecryptable += 1;
        done += 1;
        continue;
      }
      let statement = null;
      let row = null;
      try {
        row = JSON.parse(text);
      } catch {
        row = null;
      }
      if (!row || typeof row !== 'object' || Array.isArray(row)) {
        report.unreadable += 1;
        done += 1;
        continue;
      }
      try {
        statement = await rowStatement(db, record.table_name, row, schoolId, columnsCache, localLogo);
      } catch {
        statement = null;
      }
      if (statement) {
        statement.meta = {
          table: record.table_name,
          rowKey: String(record.row_key),
          rowRef: record.table_name === 'school_settings' ? row.school_id : row.id,
          print: statement.whole ? payloadFingerprint(row) : null,
          cipher: fingerprintOf(record.payload_cipher.trim()),
          stamp: record.updated_at,
        };
        pending.push(statement);
      } else {
        report.refused += 1;
        done += 1;
      }
      if (pending.length >= applyChunkSize) await flush();
    }
    await flush();

    // A row whose parent came later in the same pull failed its foreign key: try again now
    // that the others are in, as long as that still gets rows in.
    while (retry.length > 0) {
      const { applied, failed } = await applyStatements(db, retry);
      took(applied);
      retry = failed;
      if (applied.length === 0) break;
    }
    report.refused += retry.length;

    // Every record already held here: check the passphrase on one of them all the same, so that
    // a mistyped passphrase is still caught before the run uploads anything under it.
    if (decrypted === 0 && applicable.length > 0) await decryptOne(applicable[applicable.length - 1]);

    report.wrongPassphrase = decrypted > 0 && wrong === decrypted;
    report.problem = problemText(report);
    if (merged.length > 0) {
      await saveFingerprints(db, schoolId, await mergedFingerprints(db, schoolId, merged));
      // A record stamped in the future (a computer whose clock runs ahead) must not carry the
      // mark past records still to come: the mark is never later than now.
      if (newestMerged !== null) {
        await savePullMark(db, schoolId, new Date(Math.min(Date.parse(newestMerged), Date.now())).toISOString());
      }
    }
    progress(total, total);
    if (report.applied > 0) {
      await run.saveRecord({ last_row_sync_at: new Date().toISOString(), sync_fail_count: 0 });
      report.outcome = 'merged';
    } else {
      // Nothing decrypting at all is a wrong passphrase, not an empty cloud.
      report.outcome = report.wrongPassphrase ? 'error' : 'empty';
    }
    return report;
  } catch (error) {
    return { ...report, outcome: 'error', problem: report.problem ?? String(error?.message ?? error) };
  }
}

/**
 * Fetches the school's records from a day before the newest one this computer merged (all of
 * them the first time) and writes those it does not hold yet into the local database, in the
 * order received (the rows of one push parents first). A record that cannot be decrypted, read
 * or written is passed over (`pullSyncRecordsWithReport` counts them). Answers "not_configured", "empty" (nothing new, or
 * nothing could be written), "merged" (at least one row written; `last_row_sync_at` becomes
 * now and the failure count 0) or "error" (the fetch or the settings failed, or no record could
 * be decrypted with the passphrase). Never rejects.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {string} passphrase
 * @param {{onProgress?: import('../syncProgress.js').SyncProgressCallback}} [options]
 * @returns {Promise<'not_configured'|'empty'|'merged'|'error'>}
 */
export async function pullSyncRecords(schoolId, schoolCode, passphrase, options = {}) {
  return (await pullSyncRecordsWithReport(schoolId, schoolCode, passphrase, options)).outcome;
}
