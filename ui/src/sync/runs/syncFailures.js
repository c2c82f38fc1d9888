// The school's failures in a row, kept in its sync settings record.

import { loadSyncSettings, saveSyncSettings } from '../syncSettings.js';

/** From this many failures in a row, the sign-in run alerts the user. */
export const syncAlertThreshold = 3;

/**
 * Stores the failure text and adds one to the count; answers the new count. Rejects when the
 * record cannot be read or written.
 * @param {number} schoolId
 * @param {string} text
 * @returns {Promise<number>}
 */
export async function countSyncFailure(schoolId, text) {
  const settings = await loadSyncSettings(schoolId);
  const count = (Number(settings.sync_fail_count) || 0) + 1;
  await saveSyncSettings(schoolId, { last_error: text, sync_fail_count: count });
  return count;
}

/**
 * Stores the failure text and adds one to the count; true when the count reached 3.
 * @param {number} schoolId
 * @param {string} text
 * @returns {Promise<boolean>}
 */
export async function recordSyncFailure(schoolId, text) {
  return (await countSyncFailure(schoolId, text)) >= syncAlertThreshold;
}

/**
 * Clears the stored failure and its count.
 * @param {number} schoolId
 * @returns {Promise<void>}
 */
export async function clearSyncFailure(schoolId) {
  await saveSyncSettings(schoolId, { last_error: null, sync_fail_count: 0 });
}
