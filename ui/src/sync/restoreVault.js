// Pulling the school's backup from the cloud vault and restoring it.

import { supabaseFetchVault } from '../native/commands.js';
import { errorText } from '../native/errorText.js';
import { restoreWithSafetyBackup } from './restoreSafety.js';
import { openBackupText } from './restoreSnapshot.js';
import { cloudStatus } from './syncSettings.js';
import { vaultKind } from './vault.js';

/**
 * @typedef {object} VaultPullReport
 * @property {'not_configured'|'restored'|'empty'|'error'} outcome
 * @property {string|null} error what failed, for "error"
 * @property {import('./restoreSnapshot.js').RestoreLosses|null} losses what the restore could not
 *   bring back, for "restored"
 */

/**
 * `pullVault` with the cause of an "error". Never rejects.
 * @param {string} schoolCode
 * @param {string} passphrase
 * @returns {Promise<VaultPullReport>}
 */
export async function pullVaultWithReport(schoolCode, passphrase) {
  const status = await cloudStatus();
  if (!status?.configured) return { outcome: 'not_configured', error: null, losses: null };
  try {
    const entry = await supabaseFetchVault({ schoolCode, kind: vaultKind });
    const ciphertext = entry && typeof entry === 'object' ? entry.ciphertext : null;
    if (typeof ciphertext !== 'string' || ciphertext.trim() === '') return { outcome: 'empty', error: null, losses: null };
    const envelope = await openBackupText(ciphertext.trim(), passphrase);
    const losses = await restoreWithSafetyBackup(envelope, passphrase);
    return { outcome: 'restored', error: null, losses };
  } catch (error) {
    return { outcome: 'error', error: errorText(error), losses: null };
  }
}

/**
 * Replaces the school's local data with its newest backup in the cloud vault. The current local
 * data of that school is first written as a "-pre-restore" backup file (with the same
 * passphrase); without that copy nothing is restored.
 * Answers "not_configured" (the cloud is not set up), "empty" (no backup in the vault),
 * "restored", or "error" (the fetch, the passphrase, the envelope, the safety copy or the
 * database failed; nothing was restored). Never rejects.
 * @param {string} schoolCode
 * @param {string} passphrase
 * @returns {Promise<'not_configured'|'restored'|'empty'|'error'>}
 */
export async function pullVault(schoolCode, passphrase) {
  return (await pullVaultWithReport(schoolCode, passphrase)).outcome;
}
