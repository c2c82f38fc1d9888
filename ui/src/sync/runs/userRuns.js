// The runs a user starts by hand from the cloud sync panel: sync now, pull from the cloud, and a
// restore. Each takes the school's run slot, so none writes beside a scheduled run, and none
// goes through the schedule, the enabled switch or the online probe.

import { wrongPassphraseText } from '../backup/backupFormat.js';
import { fullBackupRun } from '../backup/fullBackup.js';
import { forgetPassphrase } from '../backup/passphraseCache.js';
import { restoreWithSafetyBackup } from '../restore/restoreSafety.js';
import { pullVaultWithReport } from '../restore/restoreVault.js';
import { pullInRun } from '../rows/rowPull.js';
import { syncRun } from '../runContext.js';
import { inSyncSlot } from './syncRuns.js';

/**
 * @typedef {object} RunProgress what a long run reports while it works
 * @property {'pull'|'backup'|'vault'} step pulling rows, backing up (snapshot, encryption,
 *   upload, row push), or restoring the vault
 * @property {number} [done] rows done, when the step counts them
 * @property {number} [total] rows in all, when the step counts them
 */

/** Reports to `onProgress` when it is a function; a failing listener never stops a run. */
function reporter(onProgress) {
  return (progress) => {
    if (typeof onProgress !== 'function') return;
    try {
      onProgress(progress);
    } catch {
      // The page's progress line is not worth a failed run.
    }
  };
}

/** The engine's row counts ({phase, done, total}) as the step's progress. */
const counted = (report, step) => ({ done, total }) => report({ step, done, total });

/**
 * Pulls the cloud's rows, then backs the school up whole (local file, sync-folder copy, vault,
 * row push), in the school's run slot. A failure is not counted as a failed sync. When no pulled
 * record opens with the passphrase, nothing is backed up or pushed (the school's other computers
 * could not read it), the passphrase is forgotten and the run rejects with "Wrong passphrase or
 * corrupt backup.". Rejects, too, with the failure that ends the backup (local write, copy).
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {string} passphrase
 * @param {string|null} syncFolder
 * @param {{onProgress?: (progress: RunProgress) => void}} [options]
 * @returns {Promise<import('../backup/fullBackup.js').FullBackupResult & {notes: string[]}>} with
 *   the pull's notes (rows with one unique name made on two computers)
 */
export function syncNow(schoolId, schoolCode, passphrase, syncFolder, { onProgress } = {}) {
  const report = reporter(onProgress);
  return inSyncSlot(schoolId, async () => {
    const run = syncRun(schoolId);
    report({ step: 'pull' });
    const pull = await pullInRun(run, schoolCode, passphrase, { onProgress: counted(report, 'pull') });
    if (pull.wrongPassphrase) {
      forgetPassphrase(schoolId);
      throw new Error(wrongPassphraseText);
    }
    report({ step: 'backup' });
    const { result } = await fullBackupRun(run, schoolCode, passphrase, syncFolder, { onProgress: counted(report, 'backup') });
    return { ...result, notes: pull.notes ?? [] };
  });
}

/**
 * Merges the cloud's rows into the school, then restores its vault backup (after a
 * "-pre-restore" copy of the local data), in the school's run slot. Never rejects.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {string} passphrase
 * @param {{onProgress?: (progress: RunProgress) => void}} [options]
 * @returns {Promise<{rows: string, vault: string, vaultError: string|null,
 *   vaultLosses: import('../restore/restoreSnapshot.js').RestoreLosses|null, notes: string[]}>} the rows' outcome
 *   ("merged", "empty", "not_configured", "error"), the vault's ("restored", "empty",
 *   "not_configured", "error"), what failed in the vault's, what its restore could not bring
 *   back, and the rows' notes (rows with one unique name made on two computers)
 */
export function pullFromCloud(schoolId, schoolCode, passphrase, { onProgress } = {}) {
  const report = reporter(onProgress);
  return inSyncSlot(schoolId, async () => {
    const run = syncRun(schoolId);
    report({ step: 'pull' });
    const rows = await pullInRun(run, schoolCode, passphrase, { onProgress: counted(report, 'pull') });
    report({ step: 'vault' });
    const vault = await pullVaultWithReport(schoolCode, passphrase, run);
    return { rows: rows.outcome, vault: vault.outcome, vaultError: vault.error, vaultLosses: vault.losses, notes: rows.notes ?? [] };
  });
}

/**
 * Restores a backup envelope chosen by the user, after a "-pre-restore" copy of the school's
 * current data, in the run slot of the school it restores. Answers what the restore could not
 * bring back. Rejects with the first failure (nothing restored).
 * @param {import('../backup/backupFormat.js').BackupEnvelope} envelope
 * @param {string} passphrase
 * @returns {Promise<import('../restore/restoreSnapshot.js').RestoreLosses>}
 */
export function restoreInSlot(envelope, passphrase) {
  return inSyncSlot(Number(envelope?.school_id), () => restoreWithSafetyBackup(envelope, passphrase));
}
