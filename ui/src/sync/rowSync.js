// The encrypted row sync, in one place for its callers.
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

export { syncTables, syncBlobLimit, syncRowKey, prepareSyncRow } from './syncTables.js';
export { getDeviceId } from './deviceId.js';
export { markDirty, markAllDirty } from './dirtyMarks.js';
export { buildSyncRecords, pushSyncRecords, syncBatchSize } from './rowPush.js';
export { pullSyncRecords, tableColumns } from './rowPull.js';
