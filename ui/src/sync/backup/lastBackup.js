// What the school's last whole backup of this session holds, so that a full run finding nothing
// written since (no synced row inserted, updated or deleted, no schema change, the same backup
// settings and passphrase) does not encrypt, write and upload the same data once more. Page
// memory only: a new session starts with a whole backup, and the passphrase kept here is dropped
// with the cached one at sign-out.

import { writeMark } from '../rows/changeLog.js';
import { fingerprintOf } from '../rows/rowFingerprints.js';

/**
 * By school id as text; `at` is when the backup was taken.
 * @type {Map<string, {state: string, passphrase: string, filename: string, localPath: string, syncPath: string|null, at: string}>}
 */
const lastBackups = new Map();

/** Members of the sync settings record that each run rewrites; they are not backup settings. */
const runBookkeeping = /^(last_\w+|updated_at|sync_fail_count)$/;

/**
 * The state of the school's data as a whole backup sees it: everything written to the synced
 * tables so far and the backup settings of the school, both as the run knows them. Answers null
 * when it cannot be told (the run then backs up as always). Never rejects.
 * @param {import('../runContext.js').SyncRun} run
 * @param {string} folder the trimmed sync folder
 * @returns {Promise<string|null>}
 */
export async function backupState(run, folder) {
  try {
    const mark = writeMark(await run.changeLog());
    const settings = await run.settings();
    const kept = Object.keys(settings)
      .filter((name) => !runBookkeeping.test(name))
      .sort()
      .map((name) => [name, settings[name]]);
    return `${mark}|${fingerprintOf(JSON.stringify([folder, kept]))}`;
  } catch {
    return null;
  }
}

/**
 * The school's last whole backup of this session when it was taken in `state` under the same
 * passphrase (its file, vault upload and copy all succeeded), else null.
 * @param {number} schoolId
 * @param {string|null} state
 * @param {string} passphrase
 */
export function unchangedBackup(schoolId, state, passphrase) {
  const last = lastBackups.get(String(schoolId));
  if (!last || state === null || last.state !== state || last.passphrase !== passphrase) return null;
  return last;
}

/**
 * Remembers a whole backup whose file, copy and vault upload all succeeded, taken in `state`.
 * @param {number} schoolId
 * @param {{state: string|null, passphrase: string, filename: string, localPath: string, syncPath: string|null, at: string}} backup
 */
export function rememberBackup(schoolId, backup) {
  if (backup.state === null) lastBackups.delete(String(schoolId));
  else lastBackups.set(String(schoolId), { ...backup });
}

/** Forgets the school's last backup (the next full run backs up whole), or every school's. */
export function forgetBackup(schoolId) {
  if (schoolId === undefined) lastBackups.clear();
  else lastBackups.delete(String(schoolId));
}
