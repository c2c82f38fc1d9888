// Writing a backup envelope back into the local database, and reading one from its encrypted
// text. The whole write is one unit of work: either the school ends as the backup has it (less
// the rows the database refuses) or nothing changes.

import { getDatabase } from '../native/database.js';
import { decryptBackup } from './backupFormat.js';
import { buildRestoreUnit, checkEnvelope, checkSchoolOwnership } from './restoreUnit.js';
import { distrustChanges } from './changeLog.js';
import { forgetFingerprints } from './rowFingerprints.js';

/**
 * Restores the envelope's school: its `schools` row first (the local code and creation time
 * stay), then every other table's rows of that school replaced by the backup's. A row the
 * database refuses (a constraint), a row of another school and a row whose id another local
 * school holds are left out; row members that are not columns of the table are ignored.
 * Rejects, having changed nothing, with an Error whose message is "Unsupported backup format.",
 * "Backup has no school record.", the refusal of a backup whose school id is another local
 * school's ("Backup belongs to school …. Nothing was restored."), or with the database's error.
 * @param {import('./backupFormat.js').BackupEnvelope} envelope
 * @returns {Promise<void>}
 */
export async function restoreSnapshot(envelope) {
  checkEnvelope(envelope);
  const db = await getDatabase();
  await checkSchoolOwnership(db, envelope);
  await db.executeUnit(await buildRestoreUnit(db, envelope));
  // The restored rows are pushed once again, whatever this computer pushed of them before.
  await forgetFingerprints(db, envelope.school_id);
  await distrustChanges(db, envelope.school_id);
}

/**
 * Decrypts and parses a backup text without writing anything.
 * Rejects with the decryption error ("Backup file is corrupt or too small.", "Wrong passphrase
 * or corrupt backup.", or the Base64 decoder's) or the JSON parser's.
 * @param {string} encryptedText
 * @param {string} passphrase
 * @returns {Promise<import('./backupFormat.js').BackupEnvelope>}
 */
export async function openBackupText(encryptedText, passphrase) {
  return JSON.parse(await decryptBackup(encryptedText, passphrase));
}

/**
 * Decrypts a backup text, restores its envelope (`restoreSnapshot`) and answers the envelope.
 * Decryption, JSON and restore errors reach the caller; nothing is written on any of them.
 * @param {string} encryptedText
 * @param {string} passphrase
 * @returns {Promise<import('./backupFormat.js').BackupEnvelope>}
 */
export async function restoreBackupText(encryptedText, passphrase) {
  const envelope = await openBackupText(encryptedText, passphrase);
  await restoreSnapshot(envelope);
  return envelope;
}
