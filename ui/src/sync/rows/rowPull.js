// The pull: the school's records that arrived in the cloud since the newest one this computer
// has seen there (by the cloud's own times, less a day, for records still being written and for
// cloud projects that keep the pushing computers' times), decrypted and written into the local
// database. Records this computer already holds (the same ciphertext as last pushed or pulled)
// are passed over without decrypting them. A pulled row never writes over a different row made
// here (pullCollisions.js).

import { supabaseFetchSyncRecords } from '../../native/commands.js';
import { getDatabase } from '../../native/database.js';
import { blockIdTables, blockOf, currentIdBlock, moveIdBlock } from '../../native/rowIds.js';
import { schoolTable } from '../../native/tables.js';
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
import { collisionFinder, keeper, losesData, moveRowUnit, nameNote, replaceRowUnit } from './pullCollisions.js';
import { getDeviceId } from './deviceId.js';
import { writeSchoolCopy } from '../restore/restoreSafety.js';
import { syncRun } from '../runContext.js';
import { progressReporter } from '../syncProgress.js';
import { isSyncTable, syncTableIndex } from './syncTables.js';

/**
 * Records decrypted at once. Records of one push share their key, derived once; records of
 * computers that salt every row derive one key each.
 */
export const pullDecryptConcurrency = 8;
/**
 * How far before the newest record seen a pull starts again: a record the cloud stamped a moment
 * earlier may become readable only later, and an older cloud project keeps the pushing
 * computers' own times, which may disagree.
 */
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
 * The records parents first, each table's in the order received (oldest first). The cloud holds
 * one record per row, so the order between rows only matters where one refers to another: a row
 * is written after the rows it refers to, and a row that moves aside for a pulled one takes the
 * rows that refer to it along before they are pulled.
 */
function inApplyOrder(records) {
  const keyed = records.map((record, index) => ({ record, table: syncTableIndex(record.table_name), index }));
  keyed.sort((a, b) => a.table - b.table || a.index - b.index);
  return keyed.map((k) => k.record);
}

/**
 * Moves this installation to a new id block when another computer's record lies in its block
 * (two installations drew the same one), away from every block seen in use. Never rejects: the
 * rows that meet are still kept apart by the pull, and the next pull tries again.
 */
async function leaveSharedBlock(db, records, device) {
  try {
    const own = await currentIdBlock(db);
    if (!own) return;
    const others = records.filter((r) => blockIdTables.includes(r.table_name) && r.device_id !== device && r.device_id !== own.deviceId);
    const taken = new Set(others.map((r) => blockOf(r.row_key)).filter((block) => block !== null && block > 0));
    if (taken.has(own.block)) await moveIdBlock(db, taken);
  } catch {
    // Tried again by the next pull.
  }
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
 * @property {number} moved rows made here that moved to a new id, as a pulled row of another
 *   computer took theirs
 * @property {boolean} wrongPassphrase at least one record was decrypted and every decryption
 *   failed as a wrong passphrase does
 * @property {string|null} problem what failed, in words, or null when nothing did
 * @property {string[]} notes rows with one unique name made on two computers: which one both
 *   keep, and where the one made here that gave way is kept
 */

/**
 * The earliest record time a pull asks for: the newest record seen less a day, or null (all
 * records) when this computer never saw one. Only the cloud's times count, never this
 * computer's clock.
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
    moved: 0,
    wrongPassphrase: false,
    problem: null,
    notes: [],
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
    const device = await getDeviceId();
    await leaveSharedBlock(db, applicable, device);
    done = total - applicable.length;
    const isHeld = (record) =>
      prints.get(rowId(record.table_name, String(record.row_key)))?.cipher === fingerprintOf(record.payload_cipher.trim());
    const fresh = applicable.filter((record) => !isHeld(record));
    report.unchanged = applicable.length - fresh.length;
    // The newest cloud time seen: of the records held here already, merged, or given way to. Not
    // of this computer's own pushes: a cloud project that keeps the pushing computers' times
    // would stamp them with this computer's clock.
    let newestSeen = null;
    for (const record of applicable) {
      if (isHeld(record) && record.device_id !== device) newestSeen = newerStamp(newestSeen, record.updated_at);
    }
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
    // Records passed over for a row with the same unique name kept here: held, so that later
    // pulls pass them over too; the row kept here is sent again by the next push.
    const givenWay = [];
    const took = (applied) => {
      report.applied += applied.length;
      for (const { meta } of applied) {
        merged.push(meta);
        newestSeen = newerStamp(newestSeen, meta.stamp);
      }
    };
    const apply = async (statements) => {
      const { applied, failed } = await applyStatements(db, statements);
      took(applied);
      retry.push(...failed);
    };
    const finder = collisionFinder(db, schoolId);
    let pullCopy = null;
    // The school as it was before the pull made a row of it give way, written once a pull.
    const copyBeforeGivingWay = () => (pullCopy ??= writeSchoolCopy(schoolId, schoolCode, passphrase, '-pre-pull'));
    const resolve = async (statement, found) => {
      const { table, row, meta } = statement;
      if (found.kind === 'id') {
        await db.executeUnit(moveRowUnit(table, schoolId, found.local.id));
        report.moved += 1;
        await apply([statement]);
        return;
      }
      const name = row[schoolTable(table).uniqueName];
      if (keeper(table, found.local, row) === 'local') {
        givenWay.push({ table, rowKey: meta.rowKey, row: '', cipher: meta.cipher });
        newestSeen = newerStamp(newestSeen, meta.stamp);
        if (losesData(table, row, found.local)) report.notes.push(nameNote(table, name, 'local', null));
        return;
      }
      // A row that holds nothing the kept one lacks (a standard fee type seeded on both) goes
      // without a copy and without a note.
      const losing = losesData(table, found.local, row);
      const copy = found.pulledHere || !losing ? null : await copyBeforeGivingWay();
      await db.executeUnit(replaceRowUnit(table, schoolId, found.local, statement, row.id));
      took([statement]);
      if (losing) report.notes.push(nameNote(table, name, 'pulled', copy === null ? null : copy.split(/[\\/]/).pop()));
    };
    const flush = async () => {
      let batch = pending;
      pending = [];
      while (batch.length > 0) {
        let found = null;
        try {
          found = await finder.first(batch);
        } catch {
          // The local rows cannot be read: nothing of this batch is written over them.
          report.refused += batch.length;
          done += batch.length;
          break;
        }
        const clean = found ? batch.slice(0, found.index) : batch;
        await apply(clean);
        done += clean.length;
        if (!found) break;
        try {
          await resolve(batch[found.index], found);
        } catch {
          report.refused += 1;
        }
        // The local rows changed beside the batch's own writes: read them again.
        finder.forget();
        done += 1;
        batch = batch.slice(found.index + 1);
      }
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
        statement.table = record.table_name;
        statement.row = row;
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
    const held = merged.length > 0 ? await mergedFingerprints(db, schoolId, merged) : [];
    await saveFingerprints(db, schoolId, [...held, ...givenWay]);
    if (newestSeen !== null) await savePullMark(db, schoolId, newestSeen);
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
