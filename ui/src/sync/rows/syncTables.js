// Which tables the row sync carries, how a row is named within its table, and what of it is
// sent. Names here are fixed and never come from outside.

import { syncTableNames } from '../../native/tables.js';

/**
 * The synced tables, parents before the tables whose rows refer to them: every snapshot table
 * but the sync settings record.
 * @type {ReadonlyArray<string>}
 */
export const syncTables = syncTableNames;

const syncTableOrder = new Map(syncTables.map((table, index) => [table, index]));

/** True when the name is exactly one of the synced tables. */
export function isSyncTable(name) {
  return typeof name === 'string' && syncTableOrder.has(name);
}

/** The table's place in `syncTables` (parents first); -1 for any other name. */
export function syncTableIndex(name) {
  return syncTableOrder.get(name) ?? -1;
}

/** A logo longer than this (in characters) stays out of row payloads; the vault still has it. */
export const syncBlobLimit = 180000;

const present = (value) => value !== null && value !== undefined;

/**
 * The row's key within its table, as text; empty when it has none (such a row is not pushed).
 * @param {string} table
 * @param {Record<string, unknown>} row
 * @returns {string}
 */
export function syncRowKey(table, row) {
  if (table === 'school_settings') return present(row.school_id) ? String(row.school_id) : '0';
  if (table === 'schools') {
    if (present(row.school_code)) return String(row.school_code);
    return present(row.id) ? String(row.id) : '';
  }
  return present(row.id) ? String(row.id) : '';
}

/**
 * The payload of a row: a copy, except that a school logo over `syncBlobLimit` characters is
 * replaced by a reference (`logo_data_url` null, then `logo_omitted` true and `logo_ref` last).
 * @param {string} table
 * @param {Record<string, unknown>} row
 * @returns {Record<string, unknown>}
 */
export function prepareSyncRow(table, row) {
  const payload = { ...row };
  if (table === 'school_settings') {
    const logo = typeof row.logo_data_url === 'string' ? row.logo_data_url : '';
    if (logo.length > syncBlobLimit) {
      payload.logo_data_url = null;
      payload.logo_omitted = true;
      payload.logo_ref = `local:school_settings:${row.school_id}`;
    }
  }
  return payload;
}
