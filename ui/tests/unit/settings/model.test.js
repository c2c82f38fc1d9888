// The settings page's rules: the logo file checks, accents typed and saved, the sync panel's
// interval and shown values, and the reports of SYNC NOW and PULL FROM CLOUD.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  intervalFromField, logoFileProblem, progressText, pullReport, pullReportWithCause, shownInterval, shownTime,
  syncReport, typedAccent, variantFor,
} from '../../../src/features/settings/model.js';

test('a logo file is refused before reading when too large, empty or not an image', () => {
  const cases = [
    [{ size: 400000, type: 'image/png' }, null],
    [{ size: 400001, type: 'image/png' }, 'Logo file is too large to embed (400001 bytes). Use an image under ~400KB.'],
    [{ size: 1, type: 'image/jpeg' }, null],
    [{ size: 0, type: 'image/png' }, 'The chosen logo file is empty. Choose a PNG or JPG image.'],
    [{ size: 120, type: 'text/html' }, 'Choose an image file (PNG or JPG).'],
    [{ size: 120, type: '' }, 'Choose an image file (PNG or JPG).'],
  ];
  for (const [file, expected] of cases) assert.equal(logoFileProblem(file), expected, JSON.stringify(file));
});

test('a typed accent counts only as "#" and six hex digits, its case kept', () => {
  const cases = [
    ['#00e383', '#00e383'],
    ['  #FFB020 ', '#FFB020'],
    ['#fff', null],
    ['#12345', null],
    ['#1234567', null],
    ['00f2ff', null],
    ['#00f2ff"><img src=x onerror=alert(1)>', null],
    ['', null],
  ];
  for (const [text, expected] of cases) assert.equal(typedAccent(text), expected, text);
});

test('the saved variant: the active card, else the accent\'s own variant, else cyber cyan', () => {
  const cases = [
    ['#123456', 'neon_green', 'neon_green'],
    ['#FFB020', undefined, 'amber_pulse'],
    ['#7ab8ff', null, 'ice_blue'],
    ['#123456', undefined, 'cyber_cyan'],
  ];
  for (const [accent, active, expected] of cases) assert.equal(variantFor(accent, active), expected, `${accent} ${active}`);
});

test('the interval saved from the field: 15 when empty, zero or not a number, clamped to a week', () => {
  const cases = [['', 15], ['  ', 15], ['0', 15], ['abc', 15], ['-5', 1], ['1.5', 1.5], ['125', 125], ['20000', 10080], ['10080', 10080]];
  for (const [text, expected] of cases) assert.equal(intervalFromField(text), expected, text);
});

test('the interval and times the panel shows for a record', () => {
  assert.equal(shownInterval(null), 60);
  assert.equal(shownInterval({ interval_minutes: 15, interval_hours: 6 }), 15);
  assert.equal(shownInterval({ interval_minutes: 0, interval_hours: 3 }), 180);
  assert.equal(shownInterval({ interval_minutes: null, interval_hours: 0 }), 60);
  assert.equal(shownTime(null), 'Never');
  assert.equal(shownTime(''), 'Never');
  assert.equal(shownTime('not a date'), 'not a date');
  assert.equal(shownTime('2026-12-17T10:00:00.000Z'), new Date('2026-12-17T10:00:00.000Z').toLocaleString());
});

test('the SYNC NOW report: paths, rows, and the cloud paragraph with its kind', () => {
  const base = { localPath: '/data/a.tessary.bak', syncPath: null, rowsPushed: 42, supabaseOk: false, supabaseError: null, supabaseNag: false };
  const cases = [
    [{ supabaseOk: true }, 'success', '\n\nSupabase: vault + row sync uploaded (ciphertext only).'],
    [{ supabaseNag: true }, 'success', '\n\nSupabase not configured — paste SUPABASE_URL + SUPABASE_ANON_KEY (Desktop FULL-CLOUD-SYNC-SETUP.txt). Local/OneDrive backup is still safe.'],
    [{ supabaseError: 'vault down | rows down' }, 'error', '\n\nSupabase warning: vault down | rows down'],
    // The vault went up but the rows did not: that is not "uploaded".
    [{ supabaseOk: true, supabaseError: 'Supabase sync upsert failed: 503' }, 'error', '\n\nSupabase warning: Supabase sync upsert failed: 503'],
  ];
  for (const [fields, kind, tail] of cases) {
    const report = syncReport({ ...base, ...fields });
    assert.equal(report.kind, kind, JSON.stringify(fields));
    assert.equal(report.text, `Encrypted sync complete.\n\nLocal: /data/a.tessary.bak\nRows pushed: 42${tail}`);
  }
  const copied = syncReport({ ...base, supabaseNag: true, syncPath: '/mnt/drive/a.tessary.bak' });
  assert.ok(copied.text.startsWith('Encrypted sync complete.\n\nLocal: /data/a.tessary.bak\nOneDrive/folder: /mnt/drive/a.tessary.bak\nRows pushed: 42\n\n'));
});

test('the PULL report, checked in order: merged or restored, both empty, not configured, failed', () => {
  const merged = (vault, rows) => `Cloud merge complete (vault: ${vault}, rows: ${rows}). Re-open modules if lists look stale.`;
  const cases = [
    ['restored', 'merged', merged('restored', 'merged'), 'success'],
    ['empty', 'merged', merged('empty', 'merged'), 'success'],
    ['restored', 'error', merged('restored', 'error'), 'success'],
    ['empty', 'empty', 'No cloud data found for this school code yet. Run SYNC NOW first.', 'info'],
    ['not_configured', 'not_configured', 'Supabase keys missing. Paste SUPABASE_URL + SUPABASE_ANON_KEY into .env, then restart.', 'error'],
    ['error', 'empty', 'Pull failed — check passphrase and network.', 'error'],
    ['empty', 'error', 'Pull failed — check passphrase and network.', 'error'],
  ];
  for (const [vault, rows, text, kind] of cases) assert.deepEqual(pullReport(vault, rows), { text, kind }, `${vault} ${rows}`);
  assert.equal(
    pullReportWithCause('error', 'empty', 'Backup belongs to school S1, but this computer\'s school #1 is S2. Nothing was restored.').text,
    'Pull failed — check passphrase and network.\n\nBackup belongs to school S1, but this computer\'s school #1 is S2. Nothing was restored.',
  );
  assert.equal(pullReportWithCause('restored', 'merged', 'x').text, merged('restored', 'merged'));
  const lossCases = [
    [{ emptiedValues: 0, leftOutRows: 0 }, ''],
    [{ emptiedValues: 2, leftOutRows: 0 }, '\n\n2 value(s) in the backup could not be restored and were left empty.'],
    [{ emptiedValues: 0, leftOutRows: 1 }, '\n\n1 row(s) of the backup could not be restored and were left out.'],
    [
      { emptiedValues: 1, leftOutRows: 3 },
      '\n\n1 value(s) in the backup could not be restored and were left empty. 3 row(s) of the backup could not be restored and were left out.',
    ],
  ];
  for (const [losses, tail] of lossCases) {
    assert.equal(pullReportWithCause('restored', 'merged', null, losses).text, merged('restored', 'merged') + tail, JSON.stringify(losses));
  }
  // Only a restored vault backup reports losses.
  assert.equal(pullReportWithCause('empty', 'merged', null, { emptiedValues: 2, leftOutRows: 1 }).text, merged('empty', 'merged'));
});

test('the progress line names the step, and rows done of rows total when counted', () => {
  assert.equal(progressText({ step: 'pull' }), 'Pulling and merging cloud rows…');
  assert.equal(progressText({ step: 'backup', done: 1200, total: 30000 }), 'Encrypting and uploading the school’s data… 1,200 of 30,000 rows');
  assert.equal(progressText({ step: 'backup', done: 5, total: 0 }), 'Encrypting and uploading the school’s data…');
});
