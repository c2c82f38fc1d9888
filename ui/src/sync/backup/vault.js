// The cloud vault: the school's newest whole backup, as the same encrypted text the full backup
// run writes into the local file.

import { supabaseUpsertVault } from '../../native/commands.js';
import { backupFormat } from './backupFormat.js';
import { errorText } from '../../native/errorText.js';
import { cloudStatus } from '../syncSettings.js';

/** The one kind of vault row the interface sends. */
export const vaultKind = 'full_backup';

/**
 * @typedef {object} VaultUploadResult
 * @property {boolean} ok
 * @property {string|null} error the command's error text of a failed upload
 * @property {boolean} nag true only when the cloud is not configured and nothing was sent
 */

/**
 * Sends the school's encrypted backup to the vault, replacing its previous one. Never rejects.
 * @param {string} schoolCode
 * @param {string} encryptedText an `EncryptedText` of a `BackupEnvelope`
 * @param {import('../runContext.js').SyncRun} [run] the sync run the upload is a step of, which
 *   has the cloud status
 * @returns {Promise<VaultUploadResult>}
 */
export async function uploadVault(schoolCode, encryptedText, run) {
  const status = await (run ? run.cloudStatus() : cloudStatus());
  if (!status?.configured) return { ok: false, error: null, nag: true };
  try {
    await supabaseUpsertVault({
      schoolCode,
      kind: vaultKind,
      ciphertext: encryptedText,
      format: backupFormat,
    });
    return { ok: true, error: null, nag: false };
  } catch (error) {
    return { ok: false, error: errorText(error), nag: false };
  }
}
