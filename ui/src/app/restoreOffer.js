// The start-up offer: a computer with backup files but no school at all (a reinstall, a new
// computer) is offered to restore the newest file before anyone signs in.

import { listCloudBackups } from '../native/commands.js';
import { schoolCount } from '../native/schoolQueries.js';
import { minPassphraseLength, restoreNewestOpening, withRestoreLosses } from '../sync/index.js';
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

/** The success message when the newest file did not open and the older `filename` was restored. */
export function startupRestoredOlderText(code, filename, newest) {
  return (
    `Restored school ${code} from the older backup ${filename}: the newest (${newest}) does not open with this passphrase.` +
    ' You can log in with your usual credentials.'
  );
}

/** The error when the restore did not happen after the passphrase was given. */
export function startupRestoreFailedText(error) {
  return `Restore failed. ${error instanceof Error ? error.message : String(error)}`;
}

/**
 * When the database holds no school but local backup files exist, offers to restore the newest
 * file (asks, then asks for the passphrase in the masked prompt) and reports the restored
 * school; the closing message is not waited for. When the newest file does not open with the
 * passphrase, the older files of the same school are tried and the one restored is named. Once a
 * passphrase is given every failure is shown (none opens, the restore failed); failures before
 * (database, listing) end the offer without a message. The passphrase is not kept. Never rejects.
 * @returns {Promise<void>}
 */
export async function offerStartupRestore() {
  try {
    if ((await schoolCount()) > 0) return;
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

    try {
      const { envelope, filename, losses } = await restoreNewestOpening(names, passphrase);
      const text =
        filename === newest
          ? startupRestoredText(envelope.school_code)
          : startupRestoredOlderText(envelope.school_code, filename, newest);
      void showMessage(withRestoreLosses(text, losses), 'success');
    } catch (error) {
      void showMessage(startupRestoreFailedText(error), 'error');
    }
  } catch {
    // The sign-in page is already showing; a failed offer leaves it as it was.
  }
}
