// The sync engine's face to the rest of the interface: sign-in, sign-out, the data pages and the
// cloud sync panel call only these.
//
//   sign-in:   rememberPassphrase / resolvePassphrase, startAutoSync, then runSyncNow (shows
//              `syncFailureAlertText` on "alert"; asks for a passphrase on "needs_passphrase")
//   sign-out:  await runSync(id, code, {force: true}), then stopAutoSync and forgetPassphrase
//   pages:     scheduleSyncFor(moduleContext) after a change

export { scheduleSync, scheduleSyncFor, startAutoSync, stopAutoSync, syncTickMs, syncDebounceMs } from './syncSchedule.js';
export { runSync, runSyncNow, isBackupDue } from './syncRuns.js';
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
  syncTables,
  syncRowKey,
  prepareSyncRow,
  getDeviceId,
  markDirty,
  markAllDirty,
  buildSyncRecords,
  pushSyncRecords,
  pullSyncRecords,
} from './rowSync.js';

/** What the sign-in run shows when `runSyncNow` answers "alert". */
export const syncFailureAlertText =
  'Cloud sync failed several times. Check internet and Supabase keys (Desktop FULL-CLOUD-SYNC-SETUP.txt). Local data is safe.';
