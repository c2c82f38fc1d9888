// Which of a school's local backups a passphrase opens: checked before a new passphrase is used
// for new backups, and by the start-up restore, which falls back to older backups of the school.

import { listCloudBackups, readCloudBackup, supabaseFetchVault } from '../native/commands.js';
import { openBackupText, restoreSnapshot } from './restoreSnapshot.js';
import { cloudStatus } from './syncSettings.js';
import { vaultKind } from './vault.js';

/** How the warning names the cloud vault's backup. */
export const vaultBackupName = 'the cloud vault';

const backupNamePattern = /^tessary-(.+)-\d{8}-\d{4}\.tessary\.bak$/;

/** The school code part of a backup file name as `makeBackupFileName` writes it, or ''. */
export function backupNameCode(name) {
  return backupNamePattern.exec(String(name))?.[1] ?? '';
}

/** The names among `names` (newest first) that are backups of the school `code`. */
export function schoolBackupNames(names, code) {
  const wanted = String(code).replace(/[^A-Za-z0-9_-]/g, '_');
  return names.filter((name) => backupNameCode(name) === wanted);
}

/** The envelope of backup `name` opened with the passphrase, or null when it does not open. */
async function openNamed(name, passphrase) {
  try {
    return await openBackupText(String(await readCloudBackup({ filename: name })).trim(), passphrase);
  } catch {
    return null;
  }
}

/** Whether the passphrase opens the school's backup in the cloud vault; null when there is none or it cannot be reached. */
async function opensVaultBackup(code, passphrase) {
  let ciphertext = '';
  try {
    if (!(await cloudStatus())?.configured) return null;
    const entry = await supabaseFetchVault({ schoolCode: code, kind: vaultKind });
    ciphertext = typeof entry?.ciphertext === 'string' ? entry.ciphertext.trim() : '';
    if (ciphertext === '') return null;
  } catch {
    return null;
  }
  try {
    await openBackupText(ciphertext, passphrase);
    return true;
  } catch {
    return false;
  }
}

/**
 * Whether the passphrase opens the newest backup of school `code` on this computer, or, when
 * there is none here, its backup in the cloud vault (when the cloud is set up and answers).
 * Answers `{newest: null, opens: true}` when neither exists. Rejects only when the local backups
 * cannot be listed.
 * @returns {Promise<{newest: string|null, opens: boolean}>}
 */
export async function checkPassphraseOnNewestBackup(code, passphrase) {
  const [newest] = schoolBackupNames(await listCloudBackups(), code);
  if (newest) return { newest, opens: (await openNamed(newest, passphrase)) !== null };
  const vault = await opensVaultBackup(code, passphrase);
  if (vault === null) return { newest: null, opens: true };
  return { newest: vaultBackupName, opens: vault };
}

/** The error text when the passphrase opens none of `count` backups. */
export function nothingOpensText(count, code) {
  return `Nothing was restored: the passphrase opens none of the ${count} backup(s) of school ${code} on this computer.`;
}

/**
 * Restores the newest of `names` (newest first) that the passphrase opens among the backups of
 * the school the first name belongs to. Answers the envelope, the file it came from and what the
 * restore could not bring back. Rejects with `nothingOpensText` when none opens, or with the
 * restore's own error.
 * @param {string[]} names
 * @param {string} passphrase
 * @returns {Promise<{envelope: object, filename: string, losses: import('./restoreSnapshot.js').RestoreLosses}>}
 */
export async function restoreNewestOpening(names, passphrase) {
  const code = backupNameCode(names[0]);
  const candidates = code ? schoolBackupNames(names, code) : names.slice(0, 1);
  for (const filename of candidates) {
    const envelope = await openNamed(filename, passphrase);
    if (envelope === null) continue;
    const losses = await restoreSnapshot(envelope);
    return { envelope, filename, losses };
  }
  throw new Error(nothingOpensText(candidates.length, code || names[0]));
}
