// The full backup run: snapshot, encryption, local file, sync-folder copy, cloud vault, row push
// and the bookkeeping in the school's sync settings record.

import { copyBackupToSyncFolder, listCloudBackups, writeCloudBackup } from '../../native/commands.js';
import { buildSnapshot, encryptBackup, makeBackupFileName } from './backupFormat.js';
import { getDatabase } from '../../native/database.js';
import { retireChangeLog } from '../rows/changeLog.js';
import { backupState, forgetBackup, rememberBackup, unchangedBackup } from './lastBackup.js';
import { minPassphraseLength } from './passphraseCache.js';
import { pushInRun } from '../rows/rowPush.js';
import { syncRun } from '../runContext.js';
import { uploadVault } from './vault.js';

export const shortPassphraseText = 'Passphrase must be at least 6 characters.';

/**
 * @typedef {object} FullBackupResult
 * @property {string} filename
 * @property {string} localPath the local backup file
 * @property {string|null} syncPath the sync-folder copy, or null
 * @property {boolean} supabaseOk the vault upload or the row push succeeded
 * @property {string|null} supabaseError their error texts joined by " | ", or null
 * @property {boolean} supabaseNag both found the cloud not configured
 * @property {number} rowsPushed
 * @property {string|null} vaultUnchangedSince when nothing was written since this session's last
 *   whole backup: that backup's time (its file, copy and vault upload are answered as they are,
 *   and nothing was uploaded to the vault); otherwise null
 */

/**
 * Whether the last backup's file is still in the backup folder; its sync-folder copy is made
 * again (a cheap local copy), so that both paths a message names exist. Answers false when the
 * file is gone or the copy fails: the run then backs up whole.
 */
async function stillThere(backup, folder) {
  try {
    if (!(await listCloudBackups()).includes(backup.filename)) return false;
    if (backup.syncPath !== null && folder !== '') await copyBackupToSyncFolder({ filename: backup.filename, syncFolder: folder });
    return true;
  } catch {
    return false;
  }
}

/**
 * The whole backup: file, sync-folder copy and vault upload. When this session's last whole
 * backup was taken with nothing written since (see lastBackup.js) and its file is still there,
 * its file, copy and vault already hold exactly this data and are answered as they are, without
 * a new file or upload (`unchangedSince` its time); this keeps an unchanged school's run short,
 * and keeps a computer with nothing new from overwriting a vault another computer filled since.
 * Rejects as `runFullBackup` does.
 */
async function wholeBackup(run, schoolCode, passphrase, folder) {
  const { schoolId } = run;
  const configured = (await run.cloudStatus())?.configured === true;
  // The change log is only kept while the cloud is set up: without one, nothing reads the notes.
  if (!configured) await retireChangeLog(await getDatabase());
  const state = configured ? await backupState(run, folder) : null;
  const unchanged = unchangedBackup(schoolId, state, passphrase);
  if (unchanged && (await stillThere(unchanged, folder))) {
    const { filename, localPath, syncPath, at } = unchanged;
    return { filename, localPath, syncPath, vault: { ok: true, error: null, nag: false }, unchangedSince: at };
  }
  forgetBackup(schoolId);

  const envelope = await buildSnapshot(schoolId, schoolCode);
  const encrypted = await encryptBackup(JSON.stringify(envelope), passphrase);
  const filename = makeBackupFileName(schoolCode);
  const localPath = await writeCloudBackup({ filename, contentBase64: encrypted });
  const syncPath =
    folder !== '' ? await copyBackupToSyncFolder({ filename, syncFolder: folder }) : null;
  const vault = await uploadVault(schoolCode, encrypted, run);
  if (vault.ok) rememberBackup(schoolId, { state, passphrase, filename, localPath, syncPath, at: new Date().toISOString() });
  return { filename, localPath, syncPath, vault, unchangedSince: null };
}

/**
 * `runFullBackup` as a step of the run, also answering the failure count it stored (null when it
 * stored none). `lastError` is stored as the last error when the run does not fail.
 * @param {import('../runContext.js').SyncRun} run
 * @param {string} schoolCode
 * @param {string} passphrase
 * @param {string|null} syncFolder
 * @param {{onProgress?: import('../syncProgress.js').SyncProgressCallback, lastError?: string|null}} [options]
 * @returns {Promise<{result: FullBackupResult, failCount: number|null}>}
 */
export async function fullBackupRun(run, schoolCode, passphrase, syncFolder, options = {}) {
  if (typeof passphrase !== 'string' || passphrase.length < minPassphraseLength) throw new Error(shortPassphraseText);

  const folder = typeof syncFolder === 'string' ? syncFolder.trim() : '';
  const { filename, localPath, syncPath, vault, unchangedSince } = await wholeBackup(run, schoolCode, passphrase, folder);
  // The push's success goes into the one record written below.
  const push = await pushInRun(run, schoolCode, passphrase, { onProgress: options?.onProgress, ownRecord: false });

  const now = new Date().toISOString();
  const success = vault.ok || push.ok;
  const errors = [vault.error, push.error].filter((text) => typeof text === 'string' && text !== '');
  const joined = errors.length > 0 ? errors.join(' | ') : null;

  let lastBackupPath = syncPath ?? localPath;
  if (vault.ok) lastBackupPath = `supabase://tessary_data_vault/${schoolCode}`;
  else if (push.ok) lastBackupPath = `supabase://tessary_sync_records/${schoolCode}`;

  // One write of the end state: a success clears the stored failure, a failure with errors is
  // counted, and a cloud that is not configured leaves the count alone.
  const fields = { last_backup_at: now, last_backup_path: lastBackupPath, last_error: options?.lastError ?? null };
  if (push.ok) fields.last_row_sync_at = now;
  let failCount = null;
  if (success) {
    fields.last_supabase_at = now;
    fields.sync_fail_count = 0;
  } else if (joined !== null) {
    const stored = await run.settings();
    failCount = (Number(stored.sync_fail_count) || 0) + 1;
    fields.sync_fail_count = failCount;
    fields.last_error = joined;
  }
  await run.saveRecord(fields);

  return {
    result: {
      filename,
      localPath,
      syncPath,
      supabaseOk: success,
      supabaseError: joined,
      supabaseNag: vault.nag && push.nag,
      rowsPushed: push.count,
      vaultUnchangedSince: unchangedSince,
    },
    failCount,
  };
}

/**
 * Backs the school up whole: snapshot, encrypted with the passphrase, written to the local
 * backup folder and copied to the sync folder (when one is set), then sent to the cloud vault
 * and pushed row by row. Records the outcome in the school's sync settings record.
 * Rejects with "Passphrase must be at least 6 characters." for a short passphrase, or with the
 * error of the snapshot, the encryption, the local write or the copy (nothing is uploaded and
 * `last_backup_at` stays as it was). Cloud failures do not reject: they are in the result and
 * the record.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {string} passphrase
 * @param {string|null} syncFolder
 * @param {{onProgress?: import('../syncProgress.js').SyncProgressCallback}} [options] the
 *   push's progress
 * @returns {Promise<FullBackupResult>}
 */
export async function runFullBackup(schoolId, schoolCode, passphrase, syncFolder, options = {}) {
  return (await fullBackupRun(syncRun(schoolId), schoolCode, passphrase, syncFolder, { onProgress: options?.onProgress })).result;
}
