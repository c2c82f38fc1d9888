import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  cloudStatus,
  cloudStatusUnavailableText,
  loadSyncSettings,
  saveSyncSettings,
  syncIntervalMinutes,
} from '../../src/sync/syncSettings.js';
import { installFakeBridge, syncMetaDb } from './support/backupFakes.js';

const bridge = installFakeBridge();

const defaults = {
  school_id: 4,
  enabled: 1,
  passphrase_hint: null,
  sync_folder: null,
  interval_hours: 6,
  interval_minutes: 15,
  last_backup_at: null,
  last_backup_path: null,
  last_error: null,
  last_supabase_at: null,
  last_row_sync_at: null,
  sync_fail_count: 0,
};

const allColumns = [
  'school_id', 'enabled', 'passphrase_hint', 'sync_folder', 'interval_hours', 'last_backup_at', 'last_backup_path',
  'last_error', 'updated_at', 'interval_minutes', 'last_supabase_at', 'last_row_sync_at', 'sync_fail_count',
];
// Databases from before the later columns were added.
const withoutRowSync = allColumns.filter((c) => c !== 'last_row_sync_at' && c !== 'sync_fail_count');
const withoutCloudColumns = withoutRowSync.filter((c) => c !== 'interval_minutes' && c !== 'last_supabase_at');

const storedRow = (fields) => ({ ...defaults, updated_at: '2026-01-01 00:00:00', ...fields });

test('syncIntervalMinutes prefers minutes, falls back to hours, and clamps', () => {
  const cases = [
    [{ interval_minutes: 30, interval_hours: 9 }, 30],
    [{ interval_minutes: 0, interval_hours: 0 }, 360],
    [{ interval_minutes: null, interval_hours: null }, 360],
    [{ interval_minutes: null, interval_hours: 2 }, 120],
    [{ interval_minutes: -5, interval_hours: 1 }, 60],
    [{ interval_minutes: '45', interval_hours: 1 }, 60], // only a number counts
    [{ interval_minutes: 20000 }, 10080],
    [{ interval_minutes: 0.5 }, 1], // clamped, not rounded
    [{ interval_hours: 500 }, 10080],
    [{}, 360],
    [null, 360],
  ];
  for (const [record, minutes] of cases) assert.equal(syncIntervalMinutes(record), minutes, JSON.stringify(record));
});

test('loadSyncSettings creates a missing record with the defaults, then answers the stored row', async () => {
  const db = syncMetaDb();
  bridge.db = db;
  assert.deepEqual(await loadSyncSettings(4), defaults);
  assert.deepEqual(db.log[1], {
    query: 'INSERT INTO cloud_backup_meta (school_id, enabled, interval_hours, interval_minutes) VALUES (?, 1, ?, ?)',
    values: [4, 6, 15],
  });
  db.rows[0].sync_folder = '/home/me/OneDrive';
  assert.equal((await loadSyncSettings(4)).sync_folder, '/home/me/OneDrive');
  assert.equal(db.rows.length, 1);
});

test('loadSyncSettings falls back to the older insert and passes other failures on', async () => {
  const old = syncMetaDb({ columns: withoutCloudColumns });
  bridge.db = old;
  assert.deepEqual(await loadSyncSettings(4), defaults);
  assert.deepEqual(old.log.at(-1), {
    query: 'INSERT INTO cloud_backup_meta (school_id, enabled, interval_hours) VALUES (?, 1, ?)',
    values: [4, 6],
  });
  assert.deepEqual([old.rows[0].school_id, old.rows[0].enabled, old.rows[0].interval_hours], [4, 1, 6]);

  bridge.db = { select: () => Promise.reject('no such table: cloud_backup_meta') };
  await assert.rejects(loadSyncSettings(4), (e) => e === 'no such table: cloud_backup_meta');
});

test('saveSyncSettings merges the given fields and derives the hours from the minutes', async () => {
  const cases = [
    { name: 'not a number', fields: { interval_minutes: 'soon' }, expect: { interval_minutes: 15, interval_hours: 1 } },
    { name: '125 minutes', fields: { interval_minutes: 125 }, expect: { interval_minutes: 125, interval_hours: 3 } },
    { name: 'zero', fields: { interval_minutes: 0 }, expect: { interval_minutes: 15, interval_hours: 1 } },
    { name: 'too long', fields: { interval_minutes: 99999 }, expect: { interval_minutes: 10080, interval_hours: 168 } },
    { name: 'hours alone are ignored', fields: { interval_hours: 48 }, expect: { interval_minutes: 90, interval_hours: 2 } },
    { name: 'null minutes keep the stored interval', fields: { interval_minutes: null }, expect: { interval_minutes: 90 } },
    { name: 'null enabled keeps it', fields: { enabled: null }, expect: { enabled: 1 } },
    { name: 'enabled off', fields: { enabled: 0 }, expect: { enabled: 0 } },
    {
      name: 'null clears other fields',
      fields: { passphrase_hint: null, last_error: null },
      expect: { passphrase_hint: null, last_error: null, sync_folder: '/srv/sync' },
    },
    {
      name: 'absent fields keep their values',
      fields: { last_row_sync_at: '2026-02-01T10:00:00.000Z', sync_fail_count: 0 },
      expect: { last_row_sync_at: '2026-02-01T10:00:00.000Z', sync_fail_count: 0, passphrase_hint: 'blue', last_error: 'offline' },
    },
  ];
  for (const { name, fields, expect } of cases) {
    const db = syncMetaDb({
      rows: [storedRow({ interval_minutes: 90, interval_hours: 2, passphrase_hint: 'blue', last_error: 'offline', sync_folder: '/srv/sync', sync_fail_count: 2 })],
    });
    bridge.db = db;
    await saveSyncSettings(4, fields);
    const row = db.rows[0];
    for (const [column, value] of Object.entries(expect)) assert.equal(row[column], value, `${name}: ${column}`);
    assert.equal(row.updated_at, 'now', name);
  }
});

test('saveSyncSettings creates the record first when the school has none', async () => {
  const db = syncMetaDb();
  bridge.db = db;
  await saveSyncSettings(4, { sync_folder: '/media/usb' });
  // The first save brings the hours in line with the default 15 minutes.
  assert.deepEqual(
    { ...db.rows[0], updated_at: undefined },
    { ...defaults, sync_folder: '/media/usb', interval_hours: 1, updated_at: undefined },
  );
});

test('saveSyncSettings writes what an older database can hold', async () => {
  for (const columns of [withoutRowSync, withoutCloudColumns]) {
    const db = syncMetaDb({ columns, rows: [Object.fromEntries(columns.map((c) => [c, storedRow({})[c]]))] });
    bridge.db = db;
    await saveSyncSettings(4, { last_error: 'disk full', interval_minutes: 240, sync_fail_count: 3 });
    assert.equal(db.rows[0].last_error, 'disk full');
    assert.equal(db.rows[0].interval_hours, 4);
    // Each column the database has is written, not only those of the oldest form.
    if (columns.includes('interval_minutes')) assert.equal(db.rows[0].interval_minutes, 240);
    assert.deepEqual(Object.keys(db.rows[0]).sort(), [...columns].sort());
  }

  // When even the oldest form fails, its error reaches the caller.
  const broken = syncMetaDb({ rows: [storedRow({})] });
  broken.execute = async (query) => Promise.reject(query.includes('last_supabase_at') ? 'newer form failed' : 'disk I/O error');
  bridge.db = broken;
  await assert.rejects(saveSyncSettings(4, {}), (e) => e === 'disk I/O error');
});

test('cloudStatus answers the native status, or the fixed text when it cannot be had', async (t) => {
  const saved = bridge.command;
  t.after(() => {
    bridge.command = saved;
    globalThis.__TESSARY__ = entry;
  });
  const entry = globalThis.__TESSARY__;

  bridge.command = async (cmd) => (cmd === 'supabase_sync_status' ? { configured: true, message: 'Cloud ready' } : null);
  assert.deepEqual(await cloudStatus(), { configured: true, message: 'Cloud ready' });

  bridge.command = async () => Promise.reject('Command supabase_sync_status not found');
  assert.deepEqual(await cloudStatus(), { configured: false, message: cloudStatusUnavailableText });

  delete globalThis.__TESSARY__; // a page outside the desktop program
  assert.deepEqual(await cloudStatus(), { configured: false, message: cloudStatusUnavailableText });
});
