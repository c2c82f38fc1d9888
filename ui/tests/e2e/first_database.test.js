// The page's first database load: the real SQL bridge behind the harness creates tessary.db in
// the isolated data folder with the school schema, and the page and the sqlite3 tool see the
// same file.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';

import { useApp } from './fixture.js';

const app = useApp({ open: false });

const SCHOOL_TABLES = [
  'schools', 'students', 'teachers', 'staff_users', 'gate_logs', 'library_books', 'library_issues',
  'canteen_items', 'canteen_sales', 'transport_routes', 'transport_students', 'fee_invoices',
  'school_settings', 'lms_materials', 'lms_assignments', 'cloud_backup_meta', 'cloud_sync_queue',
  'fee_types', 'fee_structures', 'fee_invoice_lines', 'academic_years', 'teacher_class_assignments',
  'timetable_slots',
];

/** Runs statements on the handle of getDatabase in the page; answers each outcome as data. */
async function inPage(steps) {
  const url = await app.sourceUrl('native/database.js');
  return app.page.evaluate(
    async ({ url, steps }) => {
      const { getDatabase } = await import(url);
      const db = await getDatabase();
      const out = [];
      for (const [op, query, values] of steps) {
        try {
          out.push({ ok: true, value: await db[op](query, values) });
        } catch (error) {
          out.push({ ok: false, error, type: typeof error });
        }
      }
      return out;
    },
    { url, steps },
  );
}

app.test('the first getDatabase creates tessary.db with the whole schema, once', async ({ page }) => {
  assert.equal(existsSync(app.dbPath), false, 'no database before the page asks for it');
  await app.open();
  const url = await app.sourceUrl('native/database.js');
  const handles = await page.evaluate(async (url) => {
    const { getDatabase } = await import(url);
    const all = await Promise.all([getDatabase(), getDatabase(), getDatabase()]);
    return { paths: all.map((h) => h.path), same: all.every((h) => h === all[0]) };
  }, url);
  assert.deepEqual(handles, { paths: Array(3).fill('sqlite:tessary.db'), same: true });

  assert.ok(existsSync(app.dbPath), `created at ${app.dbPath}`);
  const versions = app.db('SELECT version FROM applied_migrations ORDER BY version').map((r) => r.version);
  assert.deepEqual(versions, Array.from({ length: 16 }, (_, i) => i + 1));
  const tables = app.db("SELECT name FROM sqlite_master WHERE type = 'table'").map((r) => r.name);
  for (const table of SCHOOL_TABLES) assert.ok(tables.includes(table), `table ${table}`);
  // The interface's own statements add seven columns to the ten of migration 7.
  assert.equal(app.db("SELECT count(*) AS n FROM pragma_table_info('fee_invoices')")[0].n, 17);
});

app.test('page and sqlite3 share the file; SQL errors arrive as plain text', async () => {
  app.db(`INSERT INTO schools (school_name, school_code, username, password_hash)
          VALUES ('Seeded', 'TESSARY-1001', 'seed', 'x');`);
  const insert = 'INSERT INTO schools (school_name, school_code, username, password_hash) VALUES (?,?,?,?)';
  const [seen, inserted, clash] = await inPage([
    ['select', 'SELECT school_name, school_code FROM schools WHERE username = ?', ['seed']],
    ['execute', insert, ['From page', 'TESSARY-1002', 'page', 'y']],
    ['execute', insert, ['Clash', 'TESSARY-1003', 'page', 'z']],
  ]);
  assert.deepEqual(seen, { ok: true, value: [{ school_name: 'Seeded', school_code: 'TESSARY-1001' }] });
  assert.equal(inserted.ok, true);
  assert.equal(inserted.value.rowsAffected, 1);
  assert.deepEqual(app.db(`SELECT id, school_name FROM schools WHERE username = 'page'`), [
    { id: inserted.value.lastInsertId, school_name: 'From page' },
  ]);
  assert.equal(clash.ok, false);
  assert.equal(clash.type, 'string');
  assert.match(clash.error, /UNIQUE constraint failed: schools\.username/);
  assert.equal(app.db('SELECT count(*) AS n FROM schools')[0].n, 2, 'the failed insert stored nothing');
});
