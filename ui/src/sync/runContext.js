// One sync run's answers. The steps of a run (pull, backup state, vault, push, the end record)
// need the same answers: the cloud status, the school's sync settings record, the sync's own
// bookkeeping tables. The run's entry point (a scheduled run, SYNC NOW, a pull, a push or a full
// backup called alone) makes one run, hands it down to every step, and each question is asked
// once. An answer that failed is not kept: the next step that needs it asks again, as it would
// have without the run.

import { getDatabase } from '../native/database.js';
import { ensureChangeLog } from './rows/changeLog.js';
import { createTables } from './rows/rowFingerprints.js';
import { cloudStatus, loadSyncSettings, saveRunFields } from './syncSettings.js';

/** `ask` asked on first use only; a rejection is not kept, so the next use asks again. */
function once(ask) {
  let answer = null;
  return () => {
    answer ??= ask().catch((error) => {
      answer = null;
      throw error;
    });
    return answer;
  };
}

/**
 * @typedef {object} SyncRun
 * @property {number} schoolId
 * @property {() => Promise<import('./syncSettings.js').SupabaseSyncStatus>} cloudStatus never rejects
 * @property {() => Promise<import('./syncSettings.js').SyncSettings>} settings the school's record as
 *   this run last read or wrote it (made with the defaults when missing); rejects as
 *   `loadSyncSettings` does
 * @property {() => Promise<void>} rowTables makes the fingerprint and pull-mark tables where
 *   missing; rejects when the database refuses
 * @property {() => Promise<import('./rows/changeLog.js').ChangeLogState>} changeLog makes every
 *   bookkeeping table (the row tables too) and the log's triggers where missing and answers the
 *   log's state; rejects when the database refuses
 * @property {(fields: Partial<import('./syncSettings.js').SyncSettings>) => Promise<void>} saveRecord
 *   writes the run's own fields of the record (`saveRunFields`); rejects as it does
 */

/**
 * A new run of the school. Makes no call until a step asks.
 * @param {number} schoolId
 * @returns {SyncRun}
 */
export function syncRun(schoolId) {
  const settings = once(() => loadSyncSettings(schoolId));
  // The row tables are made with the log's tables when the log comes first in the run.
  let rowTablesMade = false;
  const rowTables = once(async () => {
    if (!rowTablesMade) await createTables(await getDatabase());
    rowTablesMade = true;
  });
  const changeLog = once(async () => {
    const state = await ensureChangeLog(await getDatabase(), schoolId, { withRowTables: !rowTablesMade });
    rowTablesMade = true;
    return state;
  });
  return {
    schoolId,
    cloudStatus: once(cloudStatus),
    settings,
    rowTables,
    changeLog,
    async saveRecord(fields) {
      // A record the run has not read yet is made first, as a save always did.
      const record = await settings();
      await saveRunFields(schoolId, fields);
      Object.assign(record, fields);
    },
  };
}
