// The sync engine's one face to the rest of the interface: backup, encrypted row sync, the cloud
// vault and restore. The engine opens no dialog and reads no page; its callers show what it
// answers.
//
//   sign-in:   rememberPassphrase / resolvePassphrase, startAutoSync, then runSyncNow (shows
//              `syncFailureAlertText` on "alert"; asks for a passphrase on "needs_passphrase")
//   sign-out:  await runSync(id, code, {force: true}), then stopAutoSync and forgetPassphrase
//   pages:     scheduleSyncFor(context) after a change (a page's `ctx.changed()` does it)
//   restore:   restoreSnapshot(envelope), restoreBackupText(encryptedText, passphrase),
//              pullVault(schoolCode, passphrase) → "not_configured" | "restored" | "empty" | "error",
//              openBackupText + restoreInSlot for a file chosen by the user
//   the cloud sync panel: syncNow, pullFromCloud, restoreInSlot (each in the school's run slot)
//
// Limits of the row format and its bookkeeping (each row is its own EncryptedText with its own
// salt; a push re-sends every row with one fresh time):
//   - every push re-encrypts and re-sends every row, so the last computer to push wins each row,
//     changed or not; a computer that has not pulled lately pushes its older rows back;
//   - deletions never travel: a row deleted here is no longer pushed, and no pull deletes rows;
//   - the pull's lower bound is this computer's clock at its last push or merge, so records
//     another computer pushed with an earlier time, or that were still arriving then, are not
//     fetched again;
//   - the cloud project must not cap reads of tessary_sync_records, or a large pull is cut short.

export { scheduleSync, scheduleSyncFor, startAutoSync, stopAutoSync, syncTickMs, syncDebounceMs } from './syncSchedule.js';
export { runSync, runSyncNow, isBackupDue, inSyncSlot } from './syncRuns.js';
export { syncNow, pullFromCloud, restoreInSlot } from './userRuns.js';
export { runFullBackup } from './fullBackup.js';
export {
  resolvePassphrase,
  rememberPassphrase,
  cachedPassphrase,
  forgetPassphrase,
  minPassphraseLength,
} from './passphraseCache.js';
export { recordSyncFailure, clearSyncFailure, syncAlertThreshold } from './syncFailures.js';
export { isOnline } from './onlineProbe.js';
export { uploadVault } from './vault.js';
export {
  loadSyncSettings,
  saveSyncSettings,
  cloudStatus,
  syncIntervalMinutes,
  cloudStatusUnavailableText,
} from './syncSettings.js';
export { syncTables, syncBlobLimit, syncRowKey, prepareSyncRow } from './syncTables.js';
export { getDeviceId } from './deviceId.js';
export { markDirty, markAllDirty } from './dirtyMarks.js';
export { buildSyncRecords, pushSyncRecords, syncBatchSize } from './rowPush.js';
export { pullSyncRecords, tableColumns } from './rowPull.js';
export { restoreSnapshot, restoreBackupText, openBackupText } from './restoreSnapshot.js';
export { restoreWithSafetyBackup } from './restoreSafety.js';
export { pullVault, pullVaultWithReport } from './restoreVault.js';
export { restoreTableOrder } from './restoreUnit.js';

/** What the sign-in run shows when `runSyncNow` answers "alert". */
export const syncFailureAlertText =
  'Cloud sync failed several times. Check internet and Supabase keys (Desktop FULL-CLOUD-SYNC-SETUP.txt). Local data is safe.';
