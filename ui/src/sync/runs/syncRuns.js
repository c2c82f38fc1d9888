// One sync run of a school: online check, schedule check, passphrase, optional pull, full
// backup. At most one run per school at a time.

import { markAllDirty } from '../rows/dirtyMarks.js';
import { errorText } from '../../native/errorText.js';
import { fullBackupRun } from '../backup/fullBackup.js';
import { isOnline } from './onlineProbe.js';
import { forgetPassphrase, resolvePassphrase } from '../backup/passphraseCache.js';
import { pullInRun } from '../rows/rowPull.js';
import { keepPullNotes } from './pullNotes.js';
import { wrongPassphraseText } from '../backup/backupFormat.js';
import { countSyncFailure, syncAlertThreshold } from './syncFailures.js';
import { syncRun } from '../runContext.js';
import { syncIntervalMinutes } from '../syncSettings.js';

/**
 * @typedef {'offline'|'skipped'|'needs_passphrase'|'ok'|'error'|'alert'} SyncOutcome
 * @typedef {{force?: boolean, pullFirst?: boolean, onProgress?: import('../syncProgress.js').SyncProgressCallback}} SyncRunOptions
 */

/**
 * True when the school's automatic backup is due: automatic sync on, the web view reporting a
 * network, and no readable `last_backup_at` or at least the interval passed since it.
 * @param {import('../syncSettings.js').SyncSettings | null | undefined} record
 */
export function isBackupDue(record) {
  if (!record || Number(record.enabled) === 0) return false;
  if (globalThis.navigator?.onLine === false) return false;
  const last = typeof record.last_backup_at === 'string' ? Date.parse(record.last_backup_at) : NaN;
  if (Number.isNaN(last)) return true;
  return Date.now() - last >= syncIntervalMinutes(record) * 60000;
}

async function countedFailure(schoolId, text) {
  try {
    return (await countSyncFailure(schoolId, text)) >= syncAlertThreshold ? 'alert' : 'error';
  } catch {
    return 'error';
  }
}

/** One run, start to end. Never rejects. */
async function syncOnce(schoolId, schoolCode, { force = false, pullFirst = false, listeners = [] }) {
  const onProgress = (progress) => {
    for (const listener of listeners) {
      try {
        listener(progress);
      } catch {
        // One caller's display failing stops neither the run nor the other displays.
      }
    }
  };
  try {
    if (!(await isOnline())) {
      await markAllDirty(schoolId);
      return 'offline';
    }
    const run = syncRun(schoolId);
    const settings = await run.settings();
    if (!force && !isBackupDue(settings)) return 'skipped';
    const passphrase = await resolvePassphrase(schoolId);
    if (!passphrase) return 'needs_passphrase';
    let pull = null;
    if (pullFirst) {
      pull = await pullInRun(run, schoolCode, passphrase, { onProgress });
      // Going on would push every row and the vault under a mistyped passphrase, which the
      // school's other computers then cannot read.
      if (pull.wrongPassphrase) {
        forgetPassphrase(schoolId);
        return countedFailure(schoolId, wrongPassphraseText);
      }
      keepPullNotes(schoolId, pull.notes);
    }
    // Records the pull could not merge are named where the panel shows the last error; they do
    // not count as a failed run (the next pull meets them again).
    const { failCount } = await fullBackupRun(run, schoolCode, passphrase, settings.sync_folder, {
      onProgress,
      lastError: pull?.problem ?? null,
    });
    if (failCount === null) return 'ok';
    // Both the vault upload and the row push failed: counted, and reported as a failure.
    return failCount >= syncAlertThreshold ? 'alert' : 'error';
  } catch (error) {
    return countedFailure(schoolId, errorText(error));
  }
}

/**
 * @typedef {{schoolCode: string, options: SyncRunOptions, promise: Promise<SyncOutcome>, start: () => void}} Waiter
 * The run in progress per school, and the one forced run waiting behind it.
 * @type {Map<string, {running: Promise<SyncOutcome>, waiter: Waiter | null}>}
 */
const flights = new Map();

function startFlight(key, work) {
  const flight = { running: null, waiter: null };
  flights.set(key, flight);
  flight.running = work().finally(() => {
    if (flight.waiter) flight.waiter.start();
    else flights.delete(key);
  });
  return flight.running;
}

/**
 * Runs a sync of the school and answers its outcome; never rejects.
 *   "offline"           the computer is offline (every synced table is then marked dirty);
 *   "skipped"           not forced and not due (automatic sync off, or the interval not passed),
 *                       or not forced while another run of the school is going on;
 *   "needs_passphrase"  no passphrase of at least 6 characters and no configured key;
 *   "ok"                the full backup ran (the cloud may not be configured);
 *   "error" / "alert"   the run failed, or its vault upload and row push both failed; the text
 *                       is stored as `last_error` and counted, and "alert" means 3 or more
 *                       failures in a row.
 * One run per school at a time: a forced run that finds one going waits for it and runs next;
 * forced runs asked for meanwhile join that one waiting run (pulling first if any of them asks,
 * and telling each of them its progress).
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {SyncRunOptions} [options] `force`: ignore the schedule and the enabled switch;
 *   `pullFirst`: pull the cloud's rows before the backup; `onProgress`: told the rows done of
 *   the rows to do by the pull and the push (see ../index.js)
 * @returns {Promise<SyncOutcome>}
 */
export function runSync(schoolId, schoolCode, options = {}) {
  const key = String(schoolId);
  const listener = typeof options?.onProgress === 'function' ? [options.onProgress] : [];
  const wanted = { force: options?.force === true, pullFirst: options?.pullFirst === true, listeners: listener };
  const flight = flights.get(key);
  if (!flight) return startFlight(key, () => syncOnce(schoolId, schoolCode, wanted));
  if (!wanted.force) return Promise.resolve('skipped');
  if (flight.waiter) {
    flight.waiter.schoolCode = schoolCode;
    flight.waiter.options.pullFirst ||= wanted.pullFirst;
    flight.waiter.options.listeners.push(...listener);
    return flight.waiter.promise;
  }
  const waiter = { schoolCode, options: wanted, promise: null, start: null };
  waiter.promise = new Promise((resolve) => {
    waiter.start = () => resolve(startFlight(key, () => syncOnce(schoolId, waiter.schoolCode, waiter.options)));
  });
  flight.waiter = waiter;
  return waiter.promise;
}

/**
 * Runs `work` in the school's run slot, as a forced run would: after the run in progress and the
 * forced run waiting behind it, and while it runs, unforced runs answer "skipped" and forced runs
 * wait for it. For the user's own actions (SYNC NOW, a pull, a restore), which must never write
 * beside a scheduled run. Answers what `work` answers and rejects as it rejects.
 * @template T
 * @param {number} schoolId
 * @param {() => Promise<T>} work
 * @returns {Promise<T>}
 */
export async function inSyncSlot(schoolId, work) {
  const key = String(schoolId);
  for (let flight = flights.get(key); flight; flight = flights.get(key)) {
    // Whatever it answers, the slot is free (or passed to its waiter) once it settles.
    await flight.running.catch(() => {});
    if (flight.waiter) await flight.waiter.promise.catch(() => {});
  }
  return startFlight(key, work);
}

/**
 * The sign-in run: forced unless `force` is false, and pulling first.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {SyncRunOptions} [options]
 * @returns {Promise<SyncOutcome>}
 */
export function runSyncNow(schoolId, schoolCode, options = {}) {
  return runSync(schoolId, schoolCode, { force: options?.force ?? true, pullFirst: true, onProgress: options?.onProgress });
}
