// The school's sync settings record (its row of cloud_backup_meta) and the cloud status query.
// Every part of the backup and sync engine reads and writes the record through here. The record
// holds a passphrase hint, never a passphrase.

import { supabaseSyncStatus } from '../native/commands.js';
import { getDatabase } from '../native/database.js';

export const defaultIntervalMinutes = 15;
export const defaultIntervalHours = 6;
export const minIntervalMinutes = 1;
export const maxIntervalMinutes = 10080; // one week

/** Answered by `cloudStatus` when the native side cannot be asked. */
export const cloudStatusUnavailableText =
  'Cloud sync is unavailable: the page is not running in the Tessary desktop application, or the cloud status command failed.';

const clampMinutes = (minutes) => Math.min(maxIntervalMinutes, Math.max(minIntervalMinutes, minutes));
const hoursFor = (minutes) => Math.max(1, Math.ceil(minutes / 60));

/**
 * @typedef {object} SupabaseSyncStatus
 * @property {boolean} configured
 * @property {string} message
 */

/**
 * The cloud connection's status as the native side reports it. Never rejects.
 * @returns {Promise<SupabaseSyncStatus>}
 */
export async function cloudStatus() {
  try {
    return await supabaseSyncStatus();
  } catch {
    return { configured: false, message: cloudStatusUnavailableText };
  }
}

/**
 * The automatic interval in minutes, 1 to 10,080: `interval_minutes` when it is a positive
 * number, else `interval_hours` (6 when 0 or empty) × 60.
 * @param {{interval_minutes?: unknown, interval_hours?: unknown} | null | undefined} record
 */
export function syncIntervalMinutes(record) {
  const minutes = record?.interval_minutes;
  if (typeof minutes === 'number' && minutes > 0) return clampMinutes(minutes);
  const hours = Number(record?.interval_hours) || defaultIntervalHours;
  return clampMinutes(hours * 60);
}

/**
 * @typedef {object} SyncSettings
 * @property {number} school_id
 * @property {number} enabled 1 = automatic sync on
 * @property {string|null} passphrase_hint
 * @property {string|null} sync_folder
 * @property {number} interval_hours
 * @property {number|null} interval_minutes
 * @property {string|null} last_backup_at
 * @property {string|null} last_backup_path
 * @property {string|null} last_error
 * @property {string|null} [last_supabase_at]
 * @property {string|null} [last_row_sync_at]
 * @property {number|null} [sync_fail_count]
 * @property {string} [updated_at]
 */

/**
 * The school's record, created with the defaults when missing (then answered without reading
 * it back). A failing select, or a failing insert on both schema forms, rejects.
 * @param {number} schoolId
 * @returns {Promise<SyncSettings>}
 */
export async function loadSyncSettings(schoolId) {
  const db = await getDatabase();
  const rows = await db.select('SELECT * FROM cloud_backup_meta WHERE school_id = ?', [schoolId]);
  if (rows.length > 0) return rows[0];
  try {
    await db.execute(
      'INSERT INTO cloud_backup_meta (school_id, enabled, interval_hours, interval_minutes) VALUES (?, 1, ?, ?)',
      [schoolId, defaultIntervalHours, defaultIntervalMinutes],
    );
  } catch {
    // A database from before interval_minutes existed.
    await db.execute('INSERT INTO cloud_backup_meta (school_id, enabled, interval_hours) VALUES (?, 1, ?)', [
      schoolId,
      defaultIntervalHours,
    ]);
  }
  return {
    school_id: schoolId,
    enabled: 1,
    passphrase_hint: null,
    sync_folder: null,
    interval_hours: defaultIntervalHours,
    interval_minutes: defaultIntervalMinutes,
    last_backup_at: null,
    last_backup_path: null,
    last_error: null,
    last_supabase_at: null,
    last_row_sync_at: null,
    sync_fail_count: 0,
  };
}

// The columns written back, in statement order; each UPDATE form drops the columns that an
// older database lacks.
const fullColumns = [
  'enabled',
  'passphrase_hint',
  'sync_folder',
  'interval_hours',
  'interval_minutes',
  'last_backup_at',
  'last_backup_path',
  'last_error',
  'last_supabase_at',
  'last_row_sync_at',
  'sync_fail_count',
];
const withoutRowSync = fullColumns.filter((c) => c !== 'last_row_sync_at' && c !== 'sync_fail_count');
const withoutCloudColumns = withoutRowSync.filter((c) => c !== 'interval_minutes' && c !== 'last_supabase_at');
const updateForms = [fullColumns, withoutRowSync, withoutCloudColumns];
/** The columns a sync run writes of its own: what it did, when, and how it failed. */
const runColumns = new Set(['last_backup_at', 'last_backup_path', 'last_error', 'last_supabase_at', 'last_row_sync_at', 'sync_fail_count']);

/**
 * Writes the run's own fields of the school's record (`last_…` and `sync_fail_count`) and
 * nothing else, so that settings the user saved while the run went on stay as saved; the record
 * must exist. On an older database the columns it lacks are left out. Rejects with the failure
 * of the last UPDATE form tried.
 * @param {number} schoolId
 * @param {Partial<SyncSettings>} fields
 * @returns {Promise<void>}
 */
export async function saveRunFields(schoolId, fields) {
  await updateRecord(schoolId, (columns) => columns.filter((c) => runColumns.has(c) && fields[c] !== undefined), fields);
}

/**
 * Tries each UPDATE form, newest first, with the columns `pick` keeps of it; stops at the first
 * that works and rejects with the failure of the last.
 */
async function updateRecord(schoolId, pick, values) {
  const db = await getDatabase();
  let lastError;
  for (const form of updateForms) {
    const columns = pick(form);
    const assignments = [...columns.map((c) => `${c} = ?`), "updated_at = datetime('now')"].join(', ');
    try {
      await db.execute(`UPDATE cloud_backup_meta SET ${assignments} WHERE school_id = ?`, [
        ...columns.map((c) => values[c]),
        schoolId,
      ]);
      return;
    } catch (error) {
      lastError = error;
    }
  }
  throw lastError;
}

/**
 * Merges the given fields into the school's record and writes every column back. A field that
 * is present replaces the stored value (null included, except `enabled`, which null leaves as
 * stored). The interval comes from `interval_minutes` alone; hours are derived from it. Rejects
 * with the failure of the last UPDATE form tried.
 * @param {number} schoolId
 * @param {Partial<SyncSettings>} fields
 * @returns {Promise<void>}
 */
export async function saveSyncSettings(schoolId, fields) {
  const stored = await loadSyncSettings(schoolId);
  const given = (column) => fields?.[column] !== undefined;
  const pick = (column, fallback) => (given(column) ? fields[column] : fallback);

  let minutes;
  if (fields?.interval_minutes !== undefined && fields.interval_minutes !== null) {
    minutes = clampMinutes(Number(fields.interval_minutes) || defaultIntervalMinutes);
  } else {
    minutes = syncIntervalMinutes(stored);
  }

  const values = {
    enabled: fields?.enabled ?? stored.enabled,
    passphrase_hint: pick('passphrase_hint', stored.passphrase_hint),
    sync_folder: pick('sync_folder', stored.sync_folder),
    interval_hours: hoursFor(minutes),
    interval_minutes: minutes,
    last_backup_at: pick('last_backup_at', stored.last_backup_at),
    last_backup_path: pick('last_backup_path', stored.last_backup_path),
    last_error: pick('last_error', stored.last_error),
    last_supabase_at: pick('last_supabase_at', stored.last_supabase_at ?? null),
    last_row_sync_at: pick('last_row_sync_at', stored.last_row_sync_at ?? null),
    sync_fail_count: pick('sync_fail_count', stored.sync_fail_count ?? 0),
  };

  await updateRecord(schoolId, (columns) => columns, values);
}
