import { test } from 'node:test';
import assert from 'node:assert/strict';

import { snapshotTables } from '../../src/sync/backup/backupFormat.js';
import { prepareSyncRow, syncBlobLimit, syncRowKey, syncTables } from '../../src/sync/rows/syncTables.js';

test('the synced tables are the snapshot tables without the sync settings record, in order', () => {
  assert.equal(syncTables.length, 21);
  assert.deepEqual(syncTables, snapshotTables.slice(0, 21).map((e) => e.table));
  assert.ok(!syncTables.includes('cloud_backup_meta'));
});

test('syncRowKey names a row within its table, always as text', () => {
  const cases = [
    ['school_settings', { school_id: 4, id: 9 }, '4'],
    ['school_settings', { school_id: null }, '0'],
    ['school_settings', {}, '0'],
    ['schools', { id: 4, school_code: '0042' }, '0042'],
    ['schools', { id: 4, school_code: null }, '4'],
    ['schools', { id: null, school_code: null }, ''],
    ['students', { id: 17, school_id: 4 }, '17'],
    ['students', { id: 0 }, '0'],
    ['students', { id: 'x-1' }, 'x-1'],
    ['gate_logs', { id: null, school_id: 4 }, ''],
    ['fee_types', { school_id: 4 }, ''],
  ];
  for (const [table, row, key] of cases) assert.equal(syncRowKey(table, row), key, `${table} ${JSON.stringify(row)}`);
});

test('prepareSyncRow keeps a logo up to the limit and replaces a longer one by a reference', () => {
  const row = (length) => ({
    school_id: 4,
    logo_data_url: 'd'.repeat(length),
    theme_accent: '#00f2ff',
    theme_variant: 'cyber_cyan',
    updated_at: '2026-01-31 08:00:00',
  });
  assert.equal(syncBlobLimit, 180000);

  const whole = prepareSyncRow('school_settings', row(180000));
  assert.deepEqual(whole, row(180000));

  const source = row(180001);
  const omitted = prepareSyncRow('school_settings', source);
  // Column order kept, the added members last, the source row untouched.
  assert.equal(
    JSON.stringify(omitted),
    '{"school_id":4,"logo_data_url":null,"theme_accent":"#00f2ff","theme_variant":"cyber_cyan",' +
      '"updated_at":"2026-01-31 08:00:00","logo_omitted":true,"logo_ref":"local:school_settings:4"}',
  );
  assert.equal(source.logo_data_url.length, 180001);

  // Only school_settings is treated so, and only a text counts as a logo.
  const other = { id: 1, school_id: 4, logo_data_url: 'd'.repeat(180001) };
  assert.deepEqual(prepareSyncRow('students', other), other);
  const notText = { school_id: 4, logo_data_url: 12345 };
  assert.deepEqual(prepareSyncRow('school_settings', notText), notText);
  assert.notEqual(prepareSyncRow('students', other), other, 'a copy');
});
