// What starts a signed-in period, while the dashboard is already shown: the quiet update check,
// then the school's sync schedule and one forced run that pulls first, asking for the sync
// passphrase when neither a remembered one nor a configured key is at hand.
//
// Every step acts for one school, so the sequence stops as soon as the user has signed out (or
// in again): otherwise a late step would restart the sync of a school nobody is signed in to, or
// raise a passphrase prompt over the sign-in page.

import { currentEpoch, isCurrentEpoch } from '../../app/session.js';
import { askText, showMessage } from '../../app/dialog.js';
import { confirmPassphraseForBackups } from '../../app/passphraseCheck.js';
import {
  minPassphraseLength,
  rememberPassphrase,
  resolvePassphrase,
  runSyncNow,
  takePullNotes,
  startAutoSync,
  syncFailureAlertText,
} from '../../sync/index.js';
import { checkForUpdatesQuietly } from '../../update/updateCheck.js';

export const passphrasePromptText =
  'Cloud Sync: enter your encryption passphrase (min 6 chars) so confidential school data can sync while online.' +
  '\n\nCancel to skip for now — set it in Settings → Cloud Sync.';

/**
 * Asks for the sync passphrase until one is given that opens the school's newest local backup,
 * or one that does not is confirmed. Answers null when the prompt is cancelled.
 * @returns {Promise<string|null>}
 */
async function askPassphrase(schoolCode) {
  for (;;) {
    const typed = askText(passphrasePromptText, { minLength: minPassphraseLength });
    if (!typed) return null;
    if (await confirmPassphraseForBackups(schoolCode, typed)) return typed;
  }
}

/**
 * The start of a signed-in period for the school row. Never rejects; its only messages are the
 * passphrase prompt (with its warning for a passphrase that does not open the newest backup),
 * after the third failed sync in a row the repeated-failure alert, and otherwise what the run's
 * pull noted of rows made on two computers.
 * @param {object} school the signed-in school's `schools` row
 * @returns {Promise<void>}
 */
export async function afterLogin(school) {
  const epoch = currentEpoch();
  const stillSignedIn = () => isCurrentEpoch(epoch);
  try {
    await checkForUpdatesQuietly();
  } catch {
    // The update check reports its own results; a fault in it must not stop the sync.
  }
  if (!stillSignedIn()) return;

  try {
    const schoolId = Number(school.id);
    const schoolCode = String(school.school_code ?? '');
    const syncNow = () => runSyncNow(schoolId, schoolCode, { force: true });

    startAutoSync(schoolId, schoolCode);
    let outcome = await syncNow();
    if (!stillSignedIn()) return;

    if (outcome === 'needs_passphrase') {
      const known = await resolvePassphrase(schoolId);
      if (!stillSignedIn()) return;
      if (!known) {
        const typed = await askPassphrase(schoolCode);
        if (!typed || !stillSignedIn()) return;
        rememberPassphrase(schoolId, typed);
      }
      outcome = await syncNow();
      if (!stillSignedIn()) return;
    }

    if (outcome === 'alert') void showMessage(syncFailureAlertText, 'error');
    else {
      // A row of this computer that gave way to one of another is not gone in silence.
      const notes = takePullNotes(schoolId);
      if (notes.length > 0) void showMessage(notes.join('\n\n'), 'info');
    }
  } catch {
    // Background work: the signed-in page stays usable whatever the sync does.
  }
}
