// The sync engine's one face to the rest of the interface: backup, encrypted row sync, the cloud
// vault and restore. The engine opens no dialog and reads no page; its callers show what it
// answers. Inside, by job: runs/ (when a run happens, one school at a time, and what the user
// starts by hand), backup/ (the encrypted backup file, the vault, the passphrases), rows/ (the row
// sync: push, pull and their bookkeeping tables) and restore/; shared by them, the run's answers
// (runContext.js), the sync settings record (syncSettings.js) and progress (syncProgress.js).
//
//   sign-in:   rememberPassphrase / resolvePassphrase, startAutoSync, then runSyncNow (shows
//              `syncFailureAlertText` on "alert"; asks for a passphrase on "needs_passphrase"),
//              then shows what the run's pull noted (`takePullNotes`)
//   sign-out:  await runSync(id, code, {force: true}), then stopAutoSync and forgetPassphrase
//   pages:     scheduleSyncFor(context) after a change (a page's `ctx.changed()` does it)
//   restore:   restoreSnapshot(envelope), restoreBackupText(encryptedText, passphrase),
//              pullVault(schoolCode, passphrase) → "not_configured" | "restored" | "empty" | "error",
//              openBackupText + restoreInSlot for a file chosen by the user; a restore answers
//              what it could not bring back, which its message shows (withRestoreLosses)
//   the cloud sync panel: syncNow, pullFromCloud, restoreInSlot (each in the school's run slot;
//              syncNow and pullFromCloud answer their pull's notes)
//
// Progress of a long pull or push. `runSync`, `runSyncNow` (options `onProgress`),
// `pushSyncRecords`, `pullSyncRecords` (4th argument `{onProgress}`) and `runFullBackup` (5th
// argument `{onProgress}`) call
//     onProgress({ phase, done, total })
//       phase  "pull" (records fetched from the cloud) or "push" (rows sent to it);
//       done   records handled / rows confirmed by the cloud so far;
//       total  records fetched / rows to send in this phase (0 when nothing is to be done).
// Each phase reports done 0 first and done === total last (a push that fails stops short);
// a run that pulls first reports the pull's phase, then the push's. Calls come on the page's
// script thread, at most one per batch of rows: show them as they come. A callback that throws
// is ignored. A forced run that joins one already waiting reports to both callers.
// The panel's `syncNow` and `pullFromCloud` report {step, done?, total?} instead: each step
// ("pull", "backup", "vault") first without counts, then the same counts under that step.
//
// The row sync: each row is its own EncryptedText; a push encrypts all its rows under one key
// (each record still carries its salt and its own IV) and sends only the rows that changed since
// this computer last pushed or pulled them (fingerprints in a local table that is never synced
// or backed up; a restore forgets the school's, so every row is pushed once again). Which rows a
// push reads: all of them once, then only those that triggers on the synced tables noted as
// written since the last good push (rows/changeLog.js; any schema change or damage to the log sends
// the push back to reading all). A full run that finds nothing written since this session's last
// whole backup answers that backup instead of writing and uploading the same data again
// (backup/lastBackup.js); it says so in its answer (`vaultUnchangedSince`), and backs up whole
// again when that backup's file is gone. A pull asks for the records the cloud stamped from a day
// before the newest it has seen (the cloud's times, never this computer's clock), passes over
// those it holds, and never writes over a different row made here (rows/pullCollisions.js: a row
// made apart under the same id moves to a new id of this installation's block; of two rows with
// one unique name both computers keep the one made first, and the run's notes name it).
// New rows take ids of the installation's own block (native/rowIds.js), so they never meet.
// Limits:
//   - deletions never travel: a row deleted here is no longer pushed, and no pull deletes rows;
//   - two computers that edit the same row: the later push wins on both once they pull;
//   - a cloud project set up with an older schema keeps the pushing computers' times: clocks more
//     than a day apart can then hide records from a pull;
//   - the cloud project must not cap reads of tessary_sync_records, or a large pull is cut short.

export { scheduleSync, scheduleSyncFor, startAutoSync, stopAutoSync, syncTickMs, syncDebounceMs } from './runs/syncSchedule.js';
export { runSync, runSyncNow, isBackupDue, inSyncSlot } from './runs/syncRuns.js';
export { takePullNotes } from './runs/pullNotes.js';
export { syncNow, pullFromCloud, restoreInSlot } from './runs/userRuns.js';
export { runFullBackup } from './backup/fullBackup.js';
export {
  resolvePassphrase,
  rememberPassphrase,
  cachedPassphrase,
  forgetPassphrase,
  minPassphraseLength,
} from './backup/passphraseCache.js';
export { recordSyncFailure, clearSyncFailure, syncAlertThreshold } from './runs/syncFailures.js';
export { isOnline } from './runs/onlineProbe.js';
export { uploadVault } from './backup/vault.js';
export {
  loadSyncSettings,
  saveSyncSettings,
  cloudStatus,
  syncIntervalMinutes,
  cloudStatusUnavailableText,
} from './syncSettings.js';
export { syncTables, syncBlobLimit, syncRowKey, prepareSyncRow } from './rows/syncTables.js';
export { getDeviceId } from './rows/deviceId.js';
export { markDirty, markAllDirty } from './rows/dirtyMarks.js';
export { buildSyncRecords, pushSyncRecords, syncBatchSize } from './rows/rowPush.js';
export { pullSyncRecords, pullSyncRecordsWithReport } from './rows/rowPull.js';
export { tableColumns } from './rows/pullWrites.js';
export { restoreSnapshot, restoreBackupText, openBackupText, restoreLossText, withRestoreLosses } from './restore/restoreSnapshot.js';
export { restoreWithSafetyBackup } from './restore/restoreSafety.js';
export { checkPassphraseOnNewestBackup, restoreNewestOpening } from './restore/backupPassphrase.js';
export { pullVault, pullVaultWithReport } from './restore/restoreVault.js';
export { restoreTableOrder } from './restore/restoreUnit.js';

/** What the sign-in run shows when `runSyncNow` answers "alert". */
export const syncFailureAlertText =
  'Cloud sync failed several times. Check internet and Supabase keys (Desktop FULL-CLOUD-SYNC-SETUP.txt). Local data is safe.';
