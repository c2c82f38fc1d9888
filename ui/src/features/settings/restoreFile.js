// The RESTORE FROM FILE action of the settings page's cloud sync panel: a local backup file, or a
// .tessary.bak file anywhere given by its full path, restored with the passphrase typed into the
// panel.

import { readBackupFileAtPath, readCloudBackup } from '../../native/commands.js';
import { session } from '../../app/session.js';
import { confirmAction, showMessage } from '../../app/dialog.js';
import { byId } from '../../app/dom.js';
import { errorText } from '../../native/errorText.js';
import { minPassphraseLength, openBackupText, rememberPassphrase, restoreInSlot, withRestoreLosses } from '../../sync/index.js';

export const filePassphraseText = 'Enter the backup passphrase to decrypt and restore.';
export const fileMissingText = 'Select a local backup file or paste a full path to a .tessary.bak file.';
export const fileConfirmText =
  "Restore will overwrite this school's students, teachers, staff, and ops data from the backup. Continue?";

/** The success message after restoring school `code` from a file, with what it could not bring back. */
export function fileRestoredText(code, losses = null) {
  return withRestoreLosses(`Restore complete for ${code}.\n\nLog out and log back in if School Code / session looks stale.`, losses);
}

/** The failure message for `error`. */
export function fileFailedText(error) {
  return `Restore failed.\n\n${errorText(error)}`;
}

/**
 * @typedef {object} RestoreFileForm
 * @property {string} passphrase as typed
 * @property {string} filename the selected local backup, or ""
 * @property {string} path a full path, or ""
 */

/** The panel's fields: `#cloudBackupPassphrase`, `#cloudBackupFileSelect`, `#cloudBackupRestorePath`. */
export function readRestoreFileForm() {
  return {
    passphrase: byId('cloudBackupPassphrase')?.value ?? '',
    filename: byId('cloudBackupFileSelect')?.value ?? '',
    path: byId('cloudBackupRestorePath')?.value ?? '',
  };
}

/**
 * Restores a backup file chosen in the panel: checks the passphrase (at least 6 characters, as
 * typed; no kept passphrase or configured key is used) and that a file or a path is given, asks
 * for confirmation, reads the file (a path wins over the list), writes a "-pre-restore" copy of
 * the school's current data, and restores, never beside a sync run of that school. On success
 * the passphrase is kept for the signed-in school and the restored code is shown; a failure is
 * shown after "Restore failed.". Answers the restored envelope, or null when nothing was
 * restored. Never rejects.
 * @param {RestoreFileForm} [form] the panel's fields when not given
 * @returns {Promise<import('../../sync/backupFormat.js').BackupEnvelope | null>}
 */
export async function restoreFromFile(form = readRestoreFileForm()) {
  const passphrase = typeof form?.passphrase === 'string' ? form.passphrase : '';
  if (passphrase.length < minPassphraseLength) {
    void showMessage(filePassphraseText, 'error');
    return null;
  }
  const filename = typeof form?.filename === 'string' ? form.filename : '';
  const path = typeof form?.path === 'string' ? form.path.trim() : '';
  if (filename === '' && path === '') {
    void showMessage(fileMissingText, 'error');
    return null;
  }
  const confirmed = await confirmAction(fileConfirmText, { actionLabel: 'RESTORE NOW', cancelLabel: 'CANCEL' });
  if (!confirmed) return null;

  try {
    const text =
      path !== ''
        ? await readBackupFileAtPath({ path })
        : await readCloudBackup({ filename });
    const envelope = await openBackupText(String(text).trim(), passphrase);
    const losses = await restoreInSlot(envelope, passphrase);
    rememberPassphrase(session.schoolId, passphrase);
    void showMessage(fileRestoredText(envelope.school_code, losses), 'success');
    return envelope;
  } catch (error) {
    void showMessage(fileFailedText(error), 'error');
    return null;
  }
}
