// The start-up offer: a computer with backup files but no school at all (a reinstall, a new
// computer) is offered to restore the newest file before anyone signs in.

import { listCloudBackups, readCloudBackup } from '../native/commands.js';
import { getDatabase } from '../native/database.js';
import { minPassphraseLength, restoreBackupText } from '../sync/index.js';
import { askText, confirmAction, showMessage } from './dialog.js';

export const startupPassphrasePrompt = 'Enter backup passphrase to restore:';
export const startupCancelledText = 'Restore cancelled — passphrase required.';

/** The offer's question for `count` files, the newest being `newest`. */
export function startupOfferText(count, newest) {
  return (
    `No school data found locally, but ${count} encrypted backup(s) exist.\n\n` +
    `Open Settings after login to restore, or restore now from the newest local file (${newest}).\n\n` +
    'You will need your backup passphrase.'
  );
}

/** The success message after restoring school `code`. */
export function startupRestoredText(code) {
  return `Restored school ${code}. You can log in with your usual credentials.`;
}

/**
 * When the database holds no school but local backup files exist, offers to restore the newest
 * file (asks, then asks for the passphrase in the masked prompt) and reports the restored
 * school; the closing message is not waited for. Any failure (database, command, wrong
 * passphrase, unreadable backup) ends the offer without a message; the passphrase is not kept.
 * Never rejects.
 * @returns {Promise<void>}
 */
export async function offerStartupRestore() {
  try {
    const db = await getDatabase();
    const [counted] = await db.select('SELECT COUNT(*) as c FROM schools', []);
    if (Number(counted?.c) > 0) return;
    const names = await listCloudBackups();
    if (!Array.isArray(names) || names.length === 0) return;

    const newest = names[0];
    const wanted = await confirmAction(startupOfferText(names.length, newest), {
      actionLabel: 'RESTORE NOW',
      cancelLabel: 'LATER',
    });
    if (!wanted) return;

    const passphrase = askText(startupPassphrasePrompt, { minLength: minPassphraseLength });
    if (passphrase === null) {
      void showMessage(startupCancelledText, 'error');
      return;
    }

    const text = await readCloudBackup({ filename: newest });
    const envelope = await restoreBackupText(String(text).trim(), passphrase);
    void showMessage(startupRestoredText(envelope.school_code), 'success');
  } catch {
    // The sign-in page is already showing; a failed offer leaves it as it was.
  }
}
