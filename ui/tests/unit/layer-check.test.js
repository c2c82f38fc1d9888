// The layer check of the test command: a small tree that breaks one rule (through any way of
// loading a module, writing SQL or markup, an insert into a synced table without a block id, or a
// chain of headers) must be named file by file; a tree that keeps the rules, and only looks like it
// breaks them in strings and comments, passes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { checkLayers, looksLikeSql } from '../../../scripts/check-layers.mjs';

const script = join(dirname(fileURLToPath(import.meta.url)), '../../../scripts/check-layers.mjs');

/** Writes the files into a fresh folder, runs `check` on it, and removes it. */
function withTree(files, check) {
  const root = mkdtempSync(join(tmpdir(), 'layers-'));
  try {
    for (const [path, text] of Object.entries(files)) {
      mkdirSync(dirname(join(root, path)), { recursive: true });
      writeFileSync(join(root, path), text);
    }
    return check(root);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}

function runScript(files) {
  return withTree(files, (root) => {
    const run = spawnSync(process.execPath, [script, root], { encoding: 'utf8' });
    return { status: run.status, stdout: run.stdout, problems: run.stderr.split('\n').filter((line) => line.includes(': ')) };
  });
}

const keeps = {
  'ui/src/main.js': "import { features } from './features/index.js';\nimport './featureStyles.js';",
  'ui/src/featureStyles.js': "import.meta.glob('./features/*/*.css', { eager: true });",
  'ui/src/features/index.js': "import gate from './gate/index.js';",
  'ui/src/features/gate/index.js': "export default { routes: { gate: () => import('./page.js') } };",
  'ui/src/features/gate/page.js':
    "import { html } from '../../app/dom.js';\nimport { getDatabase } from '../../native/database.js';\n" +
    "import { runSync } from '../../sync/index.js';\nimport { checkForUpdates } from '../../update/updateCheck.js';\n" +
    "import * as q from './queries.js';\nexport { recentEntries } from './queries.js';\n" +
    "export const part = (name) => import(`./parts/${name}.js`);\nexport const row = () => import('./parts/row.js');\n" +
    "// import '../library/page.js' is only a comment, and so is root.innerHTML = rows\n" +
    "const text = 'see https://example.org/../library/page.js';\n" +
    "export const labels = ['CREATE BILL', 'UPDATE NOW', 'Select a class from the list', 'Delete from the register?'];\n" +
    "export const said = 'root.innerHTML = rows, or SELECT code FROM SCHOOLS';\nexport const read = (root) => root.innerHTML;",
  'ui/src/features/gate/parts/row.js': "import { html } from '../../../app/dom.js';\nimport { addEntry } from '../queries.js';",
  'ui/src/features/gate/queries.js':
    "import { getDatabase } from '../../native/database.js';\nimport { newRowId } from '../../native/rowIds.js';\n" +
    "export const recentEntries = (db) => db.select('SELECT * FROM gate_logs WHERE school_id = ?', [1]);\n" +
    "export const addEntry = (db) => db.execute(`INSERT INTO gate_logs (id, school_id) VALUES (${newRowId('gate_logs')}, ?)`, [1]);\n" +
    "export const seed = `INSERT OR IGNORE INTO fee_types (id, code) SELECT ${ids.newRowIds('fee_types')}, v.column1 FROM (VALUES ('A'))`;",
  // Tables whose rows take no block ids; a table known only at run time, with the helper's id.
  'ui/src/native/schoolRows.js':
    "export const school = 'INSERT INTO schools (school_name, school_code) VALUES (?, ?)';\n" +
    "export const settings = 'INSERT OR REPLACE INTO school_settings (school_id) VALUES (?)';\n" +
    "const blockTable = 'local_id_block';\nexport const hold = `INSERT OR IGNORE INTO ${blockTable} (slot) VALUES (1)`;\n" +
    "export const add = (table, columns) => `INSERT INTO ${table} (id, ${columns}) VALUES (${[newRowId(table), '?'].join(', ')})`;",
  'ui/src/features/gate/gate.css': '/* the gate log */\n@layer pages {\n  .gate-row { color: red; }\n  .gate-row::after { content: "}"; }\n}\n',
  'ui/src/app/dom.js': 'export function setMarkup(root, markup) {\n  root.innerHTML = markup;\n}',
  'ui/src/app/modules.js': "import { features } from '../features/index.js';\nimport { runSync } from '../sync/index.js';",
  'ui/src/update/updateCheck.js': "import { showMessage } from '../app/dialog.js';\nimport { appVersion } from '../native/commands.js';",
  'ui/src/sync/index.js':
    "import { getDatabase } from '../native/database.js';\nexport * from './vault.js';\n" +
    "// never confirm() nor alert() here\nexport const outcome = 'alert';\nexport const options = { prompt: false, document: 1 };\n" +
    "export const ask = (settings) => settings.confirm;\nexport const rows = (db) => db.select(`SELECT * FROM ${'students'} WHERE id = ?`);\n" +
    // The row sync and restore write rows with the ids they carry.
    "export const put = 'INSERT OR REPLACE INTO students (id, school_id, full_name) VALUES (?, ?, ?)';",
  'ui/src/sync/vault.js': "import { loadRows } from '../native/database.js';",
  'ui/src/native/database.js': "export const ddl = 'CREATE TABLE IF NOT EXISTS fee_types (id INTEGER)';",
  'ui/src/native/bridge.js': "export const call = (cmd) => cmd;",
  'backend/src/core/sql/bridge.cpp': '#include "sql/bridge.h"\n// #include "ipc/args.h"\n/* #include <ipc/args.h> */\n',
  'backend/src/core/sql/bridge.h': '#include "db/schema.h"\nconst char* kNote = R"(\n#include "ipc/args.h"\n)";\n',
  'backend/src/core/db/schema.h': '#pragma once\n#include "db/schema.h"\n',
  'backend/src/core/db/calls.h': '#pragma once\n#include "ipc/args.h"\n',
  'backend/src/core/ipc/args.h': '#include "sql/bridge.h"\n',
  'backend/src/shell/window.h': '#include "ipc/args.h"\n',
  'backend/src/harness/glue.h': '#include "shell/window.h"\n',
  'backend/src/core/commands/list.h': '#pragma once\n#include "ipc/args.h"\n',
  'backend/src/core/ipc/dispatcher.cpp': '#include "ipc/args.h"\n#include "runtime/jobs.h"\n',
  'backend/src/core/runtime/jobs.h': '#pragma once\n',
  'backend/src/core/runtime/pool.h': '#pragma once\n#include "commands/list.h"\n',
  // Headers generated at build time stand in the tree as their templates (build_config.h.in).
  'backend/src/core/build_config.h.in': '#define TESSARY_DEV_ROOT_ENV "@TESSARY_DEV_ROOT_ENV@"\n',
  'backend/src/core/app/build_config.h.in': '#define TESSARY_AUTOMATION @TESSARY_AUTOMATION@\n',
  'backend/src/core/app/config.h': '#pragma once\n#include "build_config.h"\n#include "env/load.h"\n',
  'backend/src/core/env/load.h': '#pragma once\n#include "platform/paths.h"\n',
  'backend/src/core/env/load.cpp': '#include "env/load.h"\n#include "build_config.h"\n',
  'backend/src/core/platform/paths.h': '#pragma once\n',
  'backend/src/core/platform/clock.h': '#pragma once\n#include "app/config.h"\n',
};

test('a tree that keeps the rules passes, and the script says so', () => {
  assert.deepEqual(withTree(keeps, checkLayers), []);
  const run = runScript(keeps);
  assert.deepEqual([run.status, run.problems], [0, []]);
  assert.match(run.stdout, /keeps to the rules/);
});

test('the script exits 1 and names each place that breaks a rule', () => {
  const run = runScript({ ...keeps, 'ui/src/app/router.js': "import page from '../features/gate/page.js';" });
  assert.equal(run.status, 1);
  assert.equal(run.problems.length, 1, String(run.problems));
  assert.match(run.problems[0], /^ui\/src\/app\/router\.js:1 .*app\/ imports a feature/);
});

test('each way across a rule is named, at the file that takes it', () => {
  // [file, its text, what the problem says]; each case breaks exactly one rule of the tree above.
  const cases = [
    // Imports of every form, from a feature.
    ['ui/src/features/gate/page.js', "import x from '../library/page.js';", 'a feature imports another feature'],
    ['ui/src/features/gate/page.js', "const p = () => import('../index.js');", 'a feature imports another feature or the feature list'],
    ['ui/src/features/gate/page.js', "export { rows } from '../../sync/rowPush.js';", 'past sync/index.js'],
    ['ui/src/features/gate/page.js', "export * from '../library/queries.js';", 'a feature imports another feature'],
    ['ui/src/features/gate/page.js', "export const open = () => import('../library/page.js');", 'a feature imports another feature'],
    ['ui/src/features/gate/page.js', 'export const open = () => import(`../library/page.js`);', 'a feature imports another feature'],
    ['ui/src/features/gate/page.js', 'export const open = (id) => import(`../${id}/page.js`);', 'may reach anything in ui/src/features/'],
    ['ui/src/features/gate/page.js', "export const open = (id) => import('../' + id + '/page.js');", 'may reach anything in ui/src/features/'],
    ['ui/src/features/gate/page.js', 'export const open = (id) => import(`../../sync/${id}.js`);', 'past sync/index.js'],
    ['ui/src/features/gate/page.js', 'export const open = (name) => import(name);', 'may reach anything in ui/src '],
    ['ui/src/features/gate/page.js', "export const pages = import.meta.glob('../*/page.js');", 'may reach anything in ui/src/features/'],
    ['ui/src/features/gate/page.js', "export const worker = new URL('../library/worker.js', import.meta.url);", 'another feature'],
    ['ui/src/features/gate/page.js', "import '/src/features/library/page.js';", 'a feature imports another feature'],
    ['ui/src/features/gate/page.js', "import '../gate/../library/page.js';", 'a feature imports another feature'],
    ['ui/src/features/gate/parts/row.js', "import { rows } from '../../library/queries.js';", 'a feature imports another feature'],
    ['ui/src/features/gate/page.js', "import '../../main.js';", 'a feature imports only its own folder'],
    ['ui/src/features/gate/page.js', "import x from '../library/page.js'\nlet = ;", 'cannot be read as a module'],
    // The other folders.
    ['ui/src/app/router.js', "import page from '../features/gate/page.js';", 'app/ imports a feature'],
    ['ui/src/app/router.js', "import { pushRows } from '../sync/rowPush.js';", 'app/ reaches into sync/ past sync/index.js'],
    ['ui/src/update/updateCheck.js', "import '../features/gate/page.js';", 'update/ imports features/'],
    ['ui/src/sync/vault.js', "import { showMessage } from '../app/dialog.js';", 'sync/ imports app/'],
    ['ui/src/sync/vault.js', "import { features } from '../features/index.js';", 'sync/ imports features/'],
    ['ui/src/sync/vault.js', "import { checkForUpdates } from '../update/updateCheck.js';", 'sync/ imports update/'],
    ['ui/src/native/bridge.js', "import '../app/session.js';", 'native/ imports app/'],
    ['ui/src/native/bridge.js', "import '../sync/index.js';", 'native/ imports sync/'],
    ['ui/src/native/bridge.js', "import '../features/gate/queries.js';", 'native/ imports features/'],
    // The engine without DOM or dialogs.
    ['ui/src/sync/vault.js', 'export function warn(text) { window.alert(text); }', 'sync/ uses window.alert'],
    ['ui/src/sync/vault.js', "export const ask = (text) => globalThis['confirm'](text);", 'sync/ uses globalThis.confirm'],
    ['ui/src/sync/vault.js', 'export const ask = (text) => prompt(text);', 'sync/ uses prompt'],
    ['ui/src/sync/vault.js', 'export const title = () => document.title;', 'sync/ uses document'],
    // SQL text.
    ['ui/src/features/gate/page.js', "export const rows = (db) => db.select('SELECT * FROM gate_logs WHERE school_id = ?', [1]);", 'SQL text outside'],
    ['ui/src/features/gate/parts/row.js', "export const ddl = 'CREATE TABLE IF NOT EXISTS notes (id INTEGER)';", 'SQL text outside'],
    ['ui/src/app/router.js', 'export const touch = (table) => `UPDATE ${table} SET updated_at = 1`;', 'SQL text outside'],
    ['ui/src/update/updateCheck.js', "export const q = 'delete from gate_logs where id = ?';", 'SQL text outside'],
    ['ui/src/main.js', "export const q = 'PRAGMA table_info(students)';", 'SQL text outside'],
    // Inserts into the synced tables keyed by id, outside sync/.
    ['ui/src/features/gate/queries.js', "export const add = 'INSERT INTO students (school_id, full_name) VALUES (?, ?)';", 'inserts into students without an id from newRowId'],
    ['ui/src/native/bridge.js', "export const put = 'INSERT OR REPLACE INTO students (id, school_id) VALUES (?, ?)';", 'inserts into students'],
    ['ui/src/native/bridge.js', 'export const put = `REPLACE INTO gate_logs (id, school_id) VALUES (?, ?)`;', 'inserts into gate_logs'],
    ['ui/src/native/bridge.js', "export const put = 'insert or ignore into fee_types (code) values (?)';", 'inserts into fee_types'],
    ['ui/src/native/bridge.js', 'export const put = `INSERT INTO "library_books" (id) VALUES (?)`;', 'inserts into library_books'],
    ['ui/src/native/bridge.js', "export const put = `INSERT INTO students (id) VALUES (${newRowId('teachers')})`;", 'inserts into students'],
    ['ui/src/native/bridge.js', "const table = 'students';\nexport const put = `INSERT INTO ${table} (school_id) VALUES (?)`;", 'inserts into students'],
    ['ui/src/native/bridge.js', 'export const put = (table) => `INSERT INTO ${table} (school_id) VALUES (?)`;', 'inserts into a table named by an expression'],
    ['ui/src/native/bridge.js', "const id = newRowId('students');\nexport const put = 'INSERT INTO students (id) VALUES (' + id + ')';", 'inserts into students'],
    ['ui/src/features/gate/queries.js', 'export const add = (id) => `INSERT INTO gate_logs (id) VALUES (${id}); INSERT INTO schools (id) VALUES (1)`;',
      'inserts into gate_logs'],
    // Markup writes.
    ['ui/src/features/gate/page.js', 'export function draw(root, rows) { root.innerHTML = rows; }', 'writes markup with innerHTML ='],
    ['ui/src/app/router.js', 'export function add(root, row) { root.innerHTML += row; }', 'writes markup with innerHTML +='],
    ['ui/src/features/gate/page.js', "export function swap(el, markup) { el['outerHTML'] = markup; }", 'writes markup with outerHTML ='],
    ['ui/src/features/gate/page.js', "export function add(el, row) { el?.insertAdjacentHTML('beforeend', row); }", 'insertAdjacentHTML'],
    // Feature stylesheets.
    ['ui/src/features/gate/gate.css', '.gate-row { color: red; }', 'wrapped in @layer pages'],
    ['ui/src/features/gate/gate.css', '@layer pages {\n  .gate-row { color: red; }\n}\n.gate-row { color: blue; }\n', 'wrapped in @layer pages'],
    ['ui/src/features/gate/gate.css', '@layer base {\n  .gate-row { color: red; }\n}\n', 'wrapped in @layer pages'],
    // The native side.
    ['backend/src/core/app/setup.cpp', '#include "shell/window.h"', 'core/ includes the desktop shell'],
    ['backend/src/core/app/setup.cpp', '#include <shell/window.h>', 'core/ includes the desktop shell'],
    ['backend/src/core/app/setup.cpp', '#include "../../harness/glue.h"', 'core/ includes the desktop shell through harness/glue.h → shell/window.h'],
    ['backend/src/core/sql/bridge.cpp', '#include "ipc/args.h"', 'core/sql includes core/ipc'],
    ['backend/src/core/sql/bridge.cpp', '#include <ipc/args.h>', 'core/sql includes core/ipc'],
    ['backend/src/core/sql/bridge.cpp', '#include "db/calls.h"', 'core/sql includes core/ipc through core/db/calls.h → core/ipc/args.h'],
    ['backend/src/core/ipc/dispatcher.cpp', '#include "commands/list.h"', 'core/ipc includes core/commands'],
    ['backend/src/core/ipc/dispatcher.cpp', '#include <commands/list.h>', 'core/ipc includes core/commands'],
    ['backend/src/core/ipc/dispatcher.cpp', '#include "runtime/pool.h"', 'core/ipc includes core/commands through core/runtime/pool.h → core/commands/list.h'],
    ['backend/src/core/env/load.cpp', '#include "app/config.h"', 'core/env includes core/app'],
    ['backend/src/core/env/load.cpp', '#include "app/build_config.h"', 'core/env includes core/app'],
    ['backend/src/core/env/load.cpp', '#include "platform/clock.h"', 'core/env includes core/app through core/platform/clock.h → core/app/config.h'],
  ];
  for (const [path, text, why] of cases) {
    const problems = withTree({ ...keeps, [path]: text }, checkLayers);
    const label = `${path} ← ${text}`;
    assert.equal(problems.length, 1, `${label}: ${problems.join(' | ') || 'nothing named'}`);
    assert.ok(problems[0].startsWith(path) && problems[0].includes(why), `${label}: ${problems[0]}`);
  }
});

test('SQL statements are told from the texts a page shows', () => {
  const cases = [
    ['SELECT * FROM gate_logs WHERE school_id = ?', true],
    ['SELECT COUNT(*) as c FROM schools', true],
    ['SELECT id FROM ${} WHERE school_id = ?', true],
    ['INSERT OR REPLACE INTO cloud_sync_queue (school_id) VALUES (?)', true],
    ['UPDATE school_settings SET logo_data_url = NULL', true],
    ['DELETE FROM gate_logs WHERE id = ?', true],
    ['CREATE UNIQUE INDEX IF NOT EXISTS idx ON fee_types(code)', true],
    ['ALTER TABLE fee_invoices ADD COLUMN paid REAL', true],
    ['DROP TABLE IF EXISTS old_rows', true],
    ['PRAGMA foreign_keys = ON', true],
    ['select name from students where id = ?', true],
    ['insert into students (name) values (?)', true],
    ['CREATE BILL', false],
    ['UPDATE NOW', false],
    ['EXECUTE DROP', false],
    ['Select a class from the list', false],
    ['Delete from the register? This cannot be undone.', false],
    ['SELECT STUDENT FROM LIST', false],
    ['Update the school, then set the accent.', false],
    ['Pull from Supabase (row sync + vault) and merge into this school?', false],
  ];
  for (const [text, sql] of cases) assert.equal(looksLikeSql(text), sql, text);
});
