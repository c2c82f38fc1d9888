// Before a backup replaces a school's tables, the school's current data is written as a backup
// file of its own, so work done since that backup is not lost for good.

import { writeCloudBackup } from '../native/commands.js';
import { getDatabase } from '../native/database.js';
import { buildSnapshot, encryptBackup, makeBackupFileName } from './backupFormat.js';
import { errorText } from '../native/errorText.js';
import { checkEnvelope, checkSchoolOwnership, localSchoolOf } from './restoreUnit.js';
import { restoreSnapshot } from './restoreSnapshot.js';

export const safetyBackupFailedText = 'Could not save a copy of the current data before the restore, so nothing was restored: ';

/**
 * The safety copy's name: the school's usual backup name with "-pre-restore" before the
 * extension, so it is listed among the backups.
 * @param {string} schoolCode
 */
export function safetyBackupFileName(schoolCode) {
  return makeBackupFileName(schoolCode).replace(/\.tessary\.bak$/, '-pre-restore.tessary.bak');
}

/**
 * Writes the current data of the local school that the envelope would replace, encrypted with
 * the passphrase, into the local backup folder. The copy never replaces a file: when a copy of
 * the same minute exists (a second restore right after the first), the native side writes it as
 * "…-pre-restore-2.tessary.bak", "-3", and so on. Answers the file's path, or null when this
 * computer has no such school (nothing to keep). Rejects with an Error beginning with
 * `safetyBackupFailedText` when the copy cannot be made.
 * @param {import('./backupFormat.js').BackupEnvelope} envelope
 * @param {string} passphrase
 * @returns {Promise<string|null>}
 */
export async function writeSafetyBackup(envelope, passphrase) {
  try {
    const local = await localSchoolOf(await getDatabase(), envelope);
    if (!local) return null;
    const code = String(local.school_code);
    const snapshot = await buildSnapshot(local.id, code);
    const encrypted = await encryptBackup(JSON.stringify(snapshot), passphrase);
    return await writeCloudBackup({
      filename: safetyBackupFileName(code),
      contentBase64: encrypted,
      keepExisting: true,
    });
  } catch (error) {
    throw new Error(safetyBackupFailedText + errorText(error));
  }
}

/**
 * `restoreSnapshot` preceded by the safety copy: the envelope is checked first (a backup that
 * would be refused writes no copy), then the copy is written, then the envelope restored.
 * Answers what the restore could not bring back. Rejects with the first failure; nothing is
 * restored after a failed copy.
 * @param {import('./backupFormat.js').BackupEnvelope} envelope
 * @param {string} passphrase the passphrase the copy is encrypted with
 * @returns {Promise<import('./restoreSnapshot.js').RestoreLosses>}
 */
export async function restoreWithSafetyBackup(envelope, passphrase) {
  checkEnvelope(envelope);
  await checkSchoolOwnership(await getDatabase(), envelope);
  await writeSafetyBackup(envelope, passphrase);
  return restoreSnapshot(envelope);
}
