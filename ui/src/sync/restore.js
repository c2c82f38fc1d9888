// Restore: a backup envelope written back into the local database, from a backup file (the cloud
// sync panel), from the cloud vault, or at start-up on a computer that has backup files but no
// school. Each restore is one unit of work: the school's tables are replaced, or nothing changes.
//
//   restoreSnapshot(envelope)                    → nothing; rejects with the reason
//   restoreBackupText(encryptedText, passphrase) → the envelope restored
//   pullVault(schoolCode, passphrase)            → "not_configured" | "restored" | "empty" | "error"
//   offerStartupRestore()                        → nothing; never rejects
//   restoreFromFile([form])                      → the panel's RESTORE FROM FILE action

export { restoreSnapshot, restoreBackupText } from './restoreSnapshot.js';
export { pullVault, pullVaultWithReport } from './restoreVault.js';
export { offerStartupRestore } from './restoreStartup.js';
export { restoreFromFile, readRestoreFileForm } from './restoreFile.js';
export { restoreTableOrder } from './restoreUnit.js';
