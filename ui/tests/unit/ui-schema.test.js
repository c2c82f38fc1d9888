// The interface's table statements must build the same fiscal tables as the native migrations
// and repair. The native statements are read from their one source file, fiscal_schema.h: every
// statement there is its own R"sql(...)sql" literal, and each table entry has the form
// {"name", R"sql(columns)sql", R"sql(foreign keys)sql", {indexes}}. Both sets are applied to
// scratch databases with the sqlite3 program and compared through SQLite's own pragmas.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { UI_SCHEMA_STATEMENTS, applyUiSchema, runSchemaStatement } from '../../src/native/uiSchema.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const nativeSource = readFileSync(path.join(here, '../../../backend/src/core/db/fiscal_schema.h'), 'utf8');

function nativeFiscalSchema() {
  const tables = [...nativeSource.matchAll(/\{"(\w+)",\s*R"sql\(([\s\S]*?)\)sql",\s*R"sql\(([\s\S]*?)\)sql",\s*\{([^}]*)\}\}/g)]
    .map(([, name, columns, foreignKeys, indexes]) => ({
      name,
      create: `CREATE TABLE IF NOT EXISTS ${name} (${columns},${foreignKeys}\n)`,
      indexes: [...indexes.matchAll(/R"sql\(([\s\S]*?)\)sql"/g)].map((m) => m[1]),
    }));
  const additions = [...nativeSource.matchAll(/R"sql\((ALTER TABLE fee_invoices[\s\S]*?)\)sql"/g)].map((m) => m[1]);
  return { tables, additions };
}

const native = nativeFiscalSchema();
const fiscalTables = native.tables.map((t) => t.name);
// The fee_invoices table of version 7, for the column additions to land on.
const FEE_INVOICES_V7 = `CREATE TABLE fee_invoices (id INTEGER PRIMARY KEY AUTOINCREMENT, school_id INTEGER NOT NULL,
  invoice_no TEXT NOT NULL, student_name TEXT NOT NULL, class_label TEXT, description TEXT,
  amount REAL NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'unpaid',
  issued_at TEXT NOT NULL DEFAULT (datetime('now')), paid_at TEXT)`;

function sqliteJson(file, sql) {
  const out = execFileSync('sqlite3', ['-json', file, sql], { encoding: 'utf8' });
  return out.trim() ? JSON.parse(out) : [];
}

function apply(file, statements) {
  execFileSync('sqlite3', ['-bail', file], { input: statements.map((s) => `${s};\n`).join(''), encoding: 'utf8' });
}

function shapeOf(file) {
  const shape = {};
  for (const table of [...fiscalTables, 'fee_invoices']) {
    shape[table] = {
      columns: sqliteJson(file, `SELECT * FROM pragma_table_info('${table}')`),
      indexes: sqliteJson(
        file,
        `SELECT il.name, il."unique", il.origin, il.partial, group_concat(ii.name) AS cols
           FROM pragma_index_list('${table}') il, pragma_index_info(il.name) ii
          GROUP BY il.name ORDER BY il.name`,
      ),
      foreignKeys: sqliteJson(file, `SELECT * FROM pragma_foreign_key_list('${table}') ORDER BY id, seq`),
    };
  }
  return shape;
}

test('the native source was read: six tables, six indexes, seven column additions', () => {
  assert.deepEqual(fiscalTables, [
    'fee_types', 'fee_structures', 'fee_invoice_lines', 'academic_years', 'teacher_class_assignments', 'timetable_slots',
  ]);
  assert.equal(native.tables.flatMap((t) => t.indexes).length, 6);
  assert.equal(native.additions.length, 7);
});

test('the nineteen statements come in the native order: each table with its indexes, then the columns', () => {
  const identity = (sql) => sql.match(/^(?:CREATE (?:TABLE|INDEX) IF NOT EXISTS (\w+)|ALTER TABLE fee_invoices ADD COLUMN (\w+))/);
  const expected = [
    ...native.tables.flatMap((t) => [t.create, ...t.indexes]),
    ...native.additions,
  ].map((sql) => identity(sql).slice(1).join(''));
  assert.equal(UI_SCHEMA_STATEMENTS.length, 19);
  assert.deepEqual(UI_SCHEMA_STATEMENTS.map((sql) => identity(sql)?.slice(1).join('')), expected);
  const squash = (s) => s.replace(/\s+/g, ' ').trim();
  assert.deepEqual(UI_SCHEMA_STATEMENTS.slice(12).map(squash), native.additions.map(squash));
});

test('interface and native statements build identical tables, indexes and foreign keys', (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'tessary-ui-schema-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const ui = path.join(dir, 'ui.db');
  const nat = path.join(dir, 'native.db');
  apply(ui, [FEE_INVOICES_V7, ...UI_SCHEMA_STATEMENTS]);
  apply(nat, [FEE_INVOICES_V7, ...native.tables.flatMap((tbl) => [tbl.create, ...tbl.indexes]), ...native.additions]);

  const uiShape = shapeOf(ui);
  assert.equal(uiShape.fee_invoices.columns.length, 17);
  for (const table of fiscalTables) assert.ok(uiShape[table].columns.length > 0, table);
  assert.deepEqual(uiShape, shapeOf(nat));
});

test('applyUiSchema awaits each statement and runSchemaStatement swallows failures', async () => {
  const seen = [];
  let running = 0;
  const db = {
    async execute(query, values) {
      assert.equal(values, undefined);
      running += 1;
      assert.equal(running, 1, 'one statement at a time');
      await new Promise((resolve) => setImmediate(resolve));
      running -= 1;
      seen.push(query);
      if (query.startsWith('ALTER')) throw 'duplicate column name';
    },
  };
  await applyUiSchema(db);
  assert.deepEqual(seen, UI_SCHEMA_STATEMENTS);
  await runSchemaStatement({ execute: () => Promise.reject(new Error('boom')) }, 'SELECT 1');
});
