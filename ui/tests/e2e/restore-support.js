// Shared by the restore browser tests: installations whose page runs only what a test imports
// (the interface's own start-up would offer a restore of its own), a school with rows in every
// table of a backup, and full dumps of the database to compare before and after.

import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

import { backupTableNames } from '../../src/native/tables.js';
import { App } from './fixture.js';
import { pageScriptServer } from './page-scripts.js';

export const passphrase = 'restore passphrase 1';

/** Every table a backup carries, parents first: the interface's own catalogue. */
export const backupTables = backupTableNames;

/**
 * An installation whose interface bundle is replaced by an empty script, so only the modules a
 * test imports run. With `cloud`, a `.env` names the cloud stand-in and its test CA is trusted.
 */
export function restoreInstallation({ cloud, beforeStart } = {}) {
  const app = new App({
    open: false,
    beforeStart(app) {
      if (cloud) {
        writeFileSync(join(app.home.root, '.env'), `SUPABASE_URL=${cloud.url}\nSUPABASE_ANON_KEY=${cloud.anonKey}\n`);
        app.home.env.SSL_CERT_FILE = cloud.caFile;
      }
      beforeStart?.(app);
    },
  });
  const start = app.start.bind(app);
  app.start = async () => {
    await start();
    await app.page.route(`${app.harness.origin}/assets/**`, (route) =>
      route.request().url().endsWith('.js')
        ? route.fulfill({ status: 200, contentType: 'text/javascript', body: '' })
        : route.continue(),
    );
    await app.open();
  };
  return app;
}

/** The installation's local backup folder. */
export function backupFolder(app) {
  return join(dirname(app.dbPath), 'cloud-backups');
}

const scriptUrl = pageScriptServer('__restore_test__');

/**
 * Runs `fn({restore, engine, backupFormat, bridge, db}, arg)` inside the page. `fn` runs in the
 * page, so it must not use anything from the test's scope; `arg` must be JSON.
 */
export async function inPage(app, fn, arg = null) {
  const urls = {
    // Restore as its callers reach it: the engine's face, the start-up offer and the file form.
    restore: [
      await app.sourceUrl('sync/index.js'),
      await app.sourceUrl('app/restoreOffer.js'),
      await app.sourceUrl('features/settings/restoreFile.js'),
    ],
    engine: await app.sourceUrl('sync/index.js'),
    backupFormat: await app.sourceUrl('sync/backup/backupFormat.js'),
    bridge: await app.sourceUrl('native/bridge.js'),
    database: await app.sourceUrl('native/database.js'),
    run: await scriptUrl(app, fn.toString()),
  };
  return app.page.evaluate(
    async ({ urls, arg }) => {
      const restore = Object.assign({}, ...(await Promise.all(urls.restore.map((u) => import(u)))));
      const [engine, backupFormat, bridge, database, script] = await Promise.all(
        [urls.engine, urls.backupFormat, urls.bridge, urls.database, urls.run].map((u) => import(u)),
      );
      const db = await database.getDatabase();
      return script.default({ restore, engine, backupFormat, bridge, db }, arg);
    },
    { urls, arg },
  );
}

/**
 * One statement per table: a school with rows in every backup table (ids from `id * 100`), a
 * logo long enough to need more than one Base64 slice, loans of books and lines of bills.
 */
export function schoolRows(id, code) {
  const n = (k) => id * 100 + k;
  const logo = `data:image/png;base64,${'QUJD'.repeat(12000)}`;
  return [
    ['INSERT INTO schools (id, school_name, school_code, phone, email, username, password_hash, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
      [id, `School ${code}`, code, '0400 000', `${code}@example.org`, `admin-${code}`, '$2b$10$abcdefghijklmnopqrstuu', '2025-04-01 09:00:00']],
    ['INSERT INTO students (id, school_id, full_name, roll_number, class, section, guardian_phone) VALUES (?, ?, ?, ?, ?, ?, ?)', [n(1), id, 'Asha Rao', '12', '5', 'A', '0400 111']],
    ['INSERT INTO students (id, school_id, full_name, class, status) VALUES (?, ?, ?, ?, ?)', [n(2), id, 'Ravi “R” Kumar', '6', 'left']],
    ['INSERT INTO teachers (id, school_id, full_name, subject) VALUES (?, ?, ?, ?)', [n(1), id, 'Meera Iyer', 'Physics']],
    ['INSERT INTO staff_users (id, school_id, username, password_hash, role, full_name, permissions_json) VALUES (?, ?, ?, ?, ?, ?, ?)',
      [n(1), id, 'librarian', '$2b$10$zzzzzzzzzzzzzzzzzzzzzu', 'librarian', 'Lata', '["library"]']],
    ['INSERT INTO gate_logs (id, school_id, person_name, purpose, direction) VALUES (?, ?, ?, ?, ?)', [n(1), id, 'Visitor One', 'Meeting', 'out']],
    ['INSERT INTO library_books (id, school_id, title, author, copies, available) VALUES (?, ?, ?, ?, ?, ?)', [n(1), id, 'Atlas', 'Anon', 3, 2]],
    ['INSERT INTO library_issues (id, school_id, book_id, borrower_name) VALUES (?, ?, ?, ?)', [n(1), id, n(1), 'Asha Rao']],
    ['INSERT INTO canteen_items (id, school_id, name, price, stock) VALUES (?, ?, ?, ?, ?)', [n(1), id, 'Samosa', 12.5, 40]],
    ['INSERT INTO canteen_sales (id, school_id, item_id, qty, total) VALUES (?, ?, ?, ?, ?)', [n(1), id, n(1), 2, 25]],
    ['INSERT INTO transport_routes (id, school_id, route_name, vehicle, capacity) VALUES (?, ?, ?, ?, ?)', [n(1), id, 'North', 'KA-01', 30]],
    ['INSERT INTO transport_students (id, school_id, route_id, student_name, stop_name) VALUES (?, ?, ?, ?, ?)', [n(1), id, n(1), 'Asha Rao', 'Gate 2']],
    ['INSERT INTO fee_invoices (id, school_id, invoice_no, student_name, amount, amount_paid, student_id, academic_year) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
      [n(1), id, `INV-${code}-1`, 'Asha Rao', 1500.75, 500, n(1), '2025-26']],
    ['INSERT INTO fee_types (id, school_id, code, name, default_amount) VALUES (?, ?, ?, ?, ?)', [n(1), id, 'TUI', 'Tuition', 1200]],
    ['INSERT INTO fee_structures (id, school_id, fee_type_id, class_label, amount, academic_year) VALUES (?, ?, ?, ?, ?, ?)', [n(1), id, n(1), '5', 1200, '2025-26']],
    ['INSERT INTO fee_invoice_lines (id, invoice_id, school_id, fee_type_id, description, amount) VALUES (?, ?, ?, ?, ?, ?)', [n(1), n(1), id, n(1), 'Tuition', 1500.75]],
    ['INSERT INTO teacher_class_assignments (id, school_id, teacher_id, class_label, subject) VALUES (?, ?, ?, ?, ?)', [n(1), id, n(1), '5', 'Physics']],
    ['INSERT INTO timetable_slots (id, school_id, class_label, day_of_week, period_index, subject, teacher_id) VALUES (?, ?, ?, ?, ?, ?, ?)', [n(1), id, '5', 1, 2, 'Physics', n(1)]],
    ['INSERT INTO academic_years (id, school_id, label, is_current) VALUES (?, ?, ?, ?)', [n(1), id, '2025-26', 1]],
    ['INSERT INTO school_settings (school_id, logo_data_url, theme_accent, theme_variant) VALUES (?, ?, ?, ?)', [id, logo, '#ff8800', 'custom']],
    ['INSERT INTO lms_materials (id, school_id, class_label, title, description) VALUES (?, ?, ?, ?, ?)', [n(1), id, '5', 'Forces', 'Chapter 3']],
    ['INSERT INTO lms_assignments (id, school_id, class_label, title, due_date) VALUES (?, ?, ?, ?, ?)', [n(1), id, '5', 'Worksheet', '2026-02-01']],
    ['INSERT INTO cloud_backup_meta (school_id, enabled, passphrase_hint, interval_minutes, sync_fail_count) VALUES (?, ?, ?, ?, ?)', [id, 1, 'the usual', 30, 0]],
  ];
}

/** Adds the school of `schoolRows` through the page's database handle, as one unit. */
export function addSchool(app, id, code) {
  return inPage(
    app,
    ({ db }, statements) => db.executeUnit(statements.map(([query, values]) => ({ query, values }))),
    schoolRows(id, code),
  );
}

/** Runs statements one by one through the page's database handle. */
export function execute(app, statements) {
  return inPage(
    app,
    async ({ db }, list) => {
      for (const [query, values] of list) await db.execute(query, values ?? []);
    },
    statements,
  );
}

/** Every backup table's rows, as the sqlite3 tool reads the database file (all schools, or one). */
export function dump(app, schoolId = null) {
  const result = {};
  for (const table of backupTables) {
    const key = table === 'schools' ? 'id' : 'school_id';
    const order = table === 'school_settings' || table === 'cloud_backup_meta' ? 'school_id' : 'id';
    const where = schoolId === null ? '1' : `${key} = ${Number(schoolId)}`;
    result[table] = app.db(`SELECT * FROM ${table} WHERE ${where} ORDER BY ${order};`);
  }
  return result;
}

/** Counts of rows per table, for messages that do not want the whole dump. */
export const rowCounts = (tables) => Object.fromEntries(Object.entries(tables).map(([t, rows]) => [t, rows.length]));

/**
 * Writes a backup of the school into the local backup folder, as the full backup run makes it
 * (snapshot, encryption, `write_cloud_backup`), and answers its file name and envelope.
 */
export function writeBackup(app, schoolId, code, pass = passphrase, filename = null) {
  return inPage(
    app,
    async ({ backupFormat, bridge }, a) => {
      const envelope = await backupFormat.buildSnapshot(a.schoolId, a.code);
      const text = await backupFormat.encryptBackup(JSON.stringify(envelope), a.pass);
      const name = a.filename ?? backupFormat.makeBackupFileName(a.code);
      await bridge.invokeCommand('write_cloud_backup', { filename: name, contentBase64: text });
      return { filename: name, envelope };
    },
    { schoolId, code, pass, filename },
  );
}

/** Encrypts any text (an envelope of the test's own making) and stores it as a backup file. */
export function writeBackupText(app, filename, plaintext, pass = passphrase) {
  return inPage(
    app,
    async ({ backupFormat, bridge }, a) => {
      const text = await backupFormat.encryptBackup(a.plaintext, a.pass);
      return bridge.invokeCommand('write_cloud_backup', { filename: a.filename, contentBase64: text });
    },
    { filename, plaintext, pass },
  );
}

/** Stores a text as it is as a backup file (a damaged or foreign file). */
export function writeRawBackup(app, filename, text) {
  return inPage(
    app,
    ({ bridge }, a) => bridge.invokeCommand('write_cloud_backup', { filename: a.filename, contentBase64: a.text }),
    { filename, text },
  );
}

/**
 * Starts the panel's RESTORE FROM FILE action with the given fields, without waiting for it;
 * `restoreResult(app)` then waits for what it answered (the restored school code, or null).
 */
export function startRestoreFromFile(app, form) {
  return inPage(
    app,
    ({ restore }, f) => {
      window.restoreRun = restore.restoreFromFile(f).then((envelope) => envelope?.school_code ?? null);
    },
    form,
  );
}

export function restoreResult(app) {
  return app.page.evaluate(() => window.restoreRun);
}

/** Names in the local backup folder, newest name first. */
export function listBackups(app) {
  return inPage(app, ({ bridge }) => bridge.invokeCommand('list_cloud_backups'));
}

/** Decrypts a local backup file and answers its envelope. */
export function readBackup(app, filename, pass = passphrase) {
  return inPage(
    app,
    async ({ backupFormat, bridge }, a) => {
      const text = await bridge.invokeCommand('read_cloud_backup', { filename: a.filename });
      return JSON.parse(await backupFormat.decryptBackup(text.trim(), a.pass));
    },
    { filename, pass },
  );
}

/** The message dialogs open on the page: kind (from the title's class), text and buttons. */
export function openMessages(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('.tessary-modal-overlay')].map((overlay) => ({
      kind: overlay.querySelector('.tessary-modal-title').className.replace('tessary-modal-title ', ''),
      message: overlay.querySelector('.tessary-modal-message').textContent,
      buttons: [...overlay.querySelectorAll('button')].map((b) => b.textContent),
    })),
  );
}

/** Waits until exactly `count` message dialogs are open and answers them. */
export async function waitForMessages(page, count = 1) {
  await page.waitForFunction((n) => document.querySelectorAll('.tessary-modal-overlay').length === n, count);
  return openMessages(page);
}

/** Closes every open message dialog with its acknowledge button. */
export async function closeMessages(page) {
  while ((await page.locator('.tessary-modal-btn-ack').count()) > 0) await page.locator('.tessary-modal-btn-ack').last().click();
}
