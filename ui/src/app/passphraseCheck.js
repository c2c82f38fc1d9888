// The question before a passphrase that does not open the school's newest backup is used for new
// backups: asked at the sign-in prompt and in the settings sync panel, so a mistyped passphrase
// never silently makes the next backups unreadable with the one the school knows.

import { checkPassphraseOnNewestBackup } from '../sync/index.js';
import { confirmAction } from './dialog.js';

/** The warning before a passphrase that does not open the school's newest backup `newest` is used. */
export function passphraseMismatchText(newest) {
  return (
    `This passphrase does not open the newest backup of this school on this computer (${newest}).\n\n` +
    'If it was mistyped, choose TYPE AGAIN. If you use it, new backups are made with it and only it opens them; ' +
    'the older backups still need the passphrase they were made with.'
  );
}

/**
 * Whether `passphrase` may be used for school `schoolCode`'s new backups: true at once when it
 * opens the newest backup (or the school has none, or the backups cannot be listed), otherwise
 * the answer to the warning (USE IT: true, TYPE AGAIN: false).
 * @returns {Promise<boolean>}
 */
export async function confirmPassphraseForBackups(schoolCode, passphrase) {
  // A backup list that cannot even be read is no reason to hold the sync back.
  const check = await checkPassphraseOnNewestBackup(schoolCode, passphrase).catch(() => ({ opens: true }));
  if (check.opens) return true;
  return confirmAction(passphraseMismatchText(check.newest), {
    actionLabel: 'USE IT',
    cancelLabel: 'TYPE AGAIN',
    kind: 'error',
  });
}
