// Writing a backup envelope back into the local database, and reading one from its encrypted
// text. The whole write is one unit of work: either the school ends as the backup has it (less
// the rows the database refuses) or nothing changes.

import { getDatabase } from '../native/database.js';
import { decryptBackup } from './backupFormat.js';
import { buildRestoreUnit, checkEnvelope, checkSchoolOwnership } from './restoreUnit.js';
import { distrustChanges } from './changeLog.js';
import { forgetFingerprints } from './rowFingerprints.js';

/**
 * @typedef {object} RestoreLosses what a restore could not bring back; both 0 for a backup of
 *   this program restored whole
 * @property {number} emptiedValues values restored empty (NULL): no column can hold them
 * @property {number} leftOutRows rows of the backup not restored
 */

/**
 * The paragraph a restore's message ends with when the restore could not bring back everything,
 * or '' when it did.
 * @param {RestoreLosses | null | undefined} losses
 */
export function restoreLossText(losses) {
  const sentences = [];
  const emptied = Number(losses?.emptiedValues) || 0;
  const leftOut = Number(losses?.leftOutRows) || 0;
  if (emptied > 0) sentences.push(`${emptied} value(s) in the backup could not be restored and were left empty.`);
  if (leftOut > 0) sentences.push(`${leftOut} row(s) of the backup could not be restored and were left out.`);
  return sentences.join(' ');
}

/** `text`, followed by the restore's `restoreLossText` as a paragraph of its own when there is one. */
export function withRestoreLosses(text, losses) {
  const loss = restoreLossText(losses);
  return loss === '' ? text : `${text}\n\n${loss}`;
}

/**
 * Restores the envelope's school: its `schools` row first (the local code and creation time
 * stay), then every other table's rows of that school replaced by the backup's. A BLOB value is
 * restored as the same bytes; a value no column can hold (an object, true or false: no backup of
 * this program has one) is restored empty. A row the database refuses (a constraint), a row of
 * another school and a row whose id another local school holds are left out; row members that
 * are not columns of the table are ignored. Answers how many values were emptied and rows left
 * out. Rejects, having changed nothing, with an Error whose message is "Unsupported backup
 * format.", "Backup has no school record.", the refusal of a backup whose school id is another
 * local school's ("Backup belongs to school …. Nothing was restored."), or with the database's
 * error.
 * @param {import('./backupFormat.js').BackupEnvelope} envelope
 * @returns {Promise<RestoreLosses>}
 */
export async function restoreSnapshot(envelope) {
  checkEnvelope(envelope);
  const db = await getDatabase();
  await checkSchoolOwnership(db, envelope);
  const plan = await buildRestoreUnit(db, envelope);
  const results = await db.executeUnit(plan.statements);
  // An insert that changed no row was refused, or its id is another school's.
  const refused = results.slice(plan.firstRow).filter((result) => !(Number(result?.rowsAffected) > 0)).length;
  // The restored rows are pushed once again, whatever this computer pushed of them before.
  await forgetFingerprints(db, envelope.school_id);
  await distrustChanges(db, envelope.school_id);
  return { emptiedValues: plan.emptiedValues, leftOutRows: plan.leftOutRows + refused };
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
