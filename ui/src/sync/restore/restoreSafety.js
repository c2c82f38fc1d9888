// Before a backup replaces a school's tables, the school's current data is written as a backup
// file of its own, so work done since that backup is not lost for good.

import { writeCloudBackup } from '../../native/commands.js';
import { getDatabase } from '../../native/database.js';
import { buildSnapshot, encryptBackup, makeBackupFileName } from '../backup/backupFormat.js';
import { errorText } from '../../native/errorText.js';
import { checkEnvelope, checkSchoolOwnership, localSchoolOf } from './restoreUnit.js';
import { restoreSnapshot } from './restoreSnapshot.js';

export const safetyBackupFailedText = 'Could not save a copy of the current data before the restore, so nothing was restored: ';

/**
 * A copy's name: the school's usual backup name with the reason ("-pre-restore", "-pre-pull")
 * before the extension, so it is listed among the backups.
 * @param {string} schoolCode
 * @param {string} [reason]
 */
export function safetyBackupFileName(schoolCode, reason = '-pre-restore') {
  return makeBackupFileName(schoolCode).replace(/\.tessary\.bak$/, `${reason}.tessary.bak`);
}

/**
 * Writes the school's current data, encrypted with the passphrase, into the local backup folder
 * under `safetyBackupFileName`. The copy never replaces a file: when a copy of the same minute
 * exists, the native side writes it as "…-2.tessary.bak", "-3", and so on. Answers the path
 * written. Rejects with the failure of the snapshot, the encryption or the write.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {string} passphrase
 * @param {string} reason
 * @returns {Promise<string>}
 */
export async function writeSchoolCopy(schoolId, schoolCode, passphrase, reason) {
  const snapshot = await buildSnapshot(schoolId, schoolCode);
  const encrypted = await encryptBackup(JSON.stringify(snapshot), passphrase);
  return writeCloudBackup({ filename: safetyBackupFileName(schoolCode, reason), contentBase64: encrypted, keepExisting: true });
}

/**
 * Writes the current data of the local school that the envelope would replace (see
 * `writeSchoolCopy`). Answers the file's path, or null when this computer has no such school
 * (nothing to keep). Rejects with an Error beginning with `safetyBackupFailedText` when the copy
 * cannot be made.
 * @param {import('../backup/backupFormat.js').BackupEnvelope} envelope
 * @param {string} passphrase
 * @returns {Promise<string|null>}
 */
export async function writeSafetyBackup(envelope, passphrase) {
  try {
    const local = await localSchoolOf(await getDatabase(), envelope);
    if (!local) return null;
    return await writeSchoolCopy(local.id, String(local.school_code), passphrase, '-pre-restore');
  } catch (error) {
    throw new Error(safetyBackupFailedText + errorText(error));
  }
}

/**
 * `restoreSnapshot` preceded by the safety copy: the envelope is checked first (a backup that
 * would be refused writes no copy), then the copy is written, then the envelope restored.
 * Answers what the restore could not bring back. Rejects with the first failure; nothing is
 * restored after a failed copy.
 * @param {import('../backup/backupFormat.js').BackupEnvelope} envelope
 * @param {string} passphrase the passphrase the copy is encrypted with
 * @returns {Promise<import('./restoreSnapshot.js').RestoreLosses>}
 */
export async function restoreWithSafetyBackup(envelope, passphrase) {
  checkEnvelope(envelope);
  await checkSchoolOwnership(await getDatabase(), envelope);
  await writeSafetyBackup(envelope, passphrase);
  return restoreSnapshot(envelope);
}
