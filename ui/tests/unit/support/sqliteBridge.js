// The native bridge over a scratch school database, run by the sqlite3 program: the schema of the
// native migrations (every R"sql(...)sql" script of schema_migrations.cpp, in order) and the
// interface's table statements, so the pages' own statements run on the tables they run on in the
// program. Values are written into the statement as SQL literals, each call is one run of the
// program, and a unit that fails puts back the copy of the file taken before it.
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { UI_SCHEMA_STATEMENTS } from '../../../src/native/uiSchema.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const migrations = readFileSync(path.join(here, '../../../../backend/src/core/db/schema_migrations.cpp'), 'utf8');

/** A value as an SQL literal. */
function literal(value) {
  if (value === null || value === undefined) return 'NULL';
  if (typeof value === 'boolean') return value ? '1' : '0';
  if (typeof value === 'number') return String(value);
  return `'${String(value).replaceAll("'", "''")}'`;
}

/**
 * The statement with its `?` and `?N` parameters replaced by the values as literals (a bare `?`
 * takes the number after the highest one so far, as SQLite numbers it). Quoted text is left alone.
 */
export function withValues(query, values) {
  let highest = 0;
  return query.replace(/'(?:[^']|'')*'|"(?:[^"]|"")*"|\?(\d*)/g, (token, number) => {
    if (!token.startsWith('?')) return token;
    const n = number === '' ? highest + 1 : Number(number);
    highest = Math.max(highest, n);
    return literal(values[n - 1]);
  });
}

/**
 * A fresh school database file and a bridge over it: `install()` puts it in as the page's bridge
 * (globalThis.__TESSARY__), answering `get_or_create_device_id` with `deviceId`; `sql(text)`
 * runs a script and answers its last result's rows; `remove()` deletes the file.
 */
export function sqliteBridge({ deviceId = 'device-of-the-test' } = {}) {
  const folder = mkdtempSync(path.join(tmpdir(), 'tessary-sqlite-'));
  const file = path.join(folder, 'tessary.db');
  const run = (script) => {
    const out = spawnSync('sqlite3', ['-json', '-bail', file], { input: script, encoding: 'utf8' });
    if (out.status !== 0) throw out.stderr.trim() || `sqlite3 exited with ${out.status}`;
    const results = out.stdout.trim();
    return results === '' ? [] : JSON.parse(results.slice(results.lastIndexOf('\n[') + 1));
  };
  execFileSync('sqlite3', ['-bail', file], { input: [...migrations.matchAll(/R"sql\(([\s\S]*?)\)sql"/g)].map((m) => m[1]).join('\n') });
  // As applyUiSchema does: each on its own, a column already there is no failure.
  for (const statement of UI_SCHEMA_STATEMENTS) spawnSync('sqlite3', [file], { input: `${statement};` });

  const execute = (query, values) => {
    const [outcome] = run(`${withValues(query, values ?? [])};\nSELECT changes() AS changes, last_insert_rowid() AS id;`);
    return [outcome.changes, outcome.id];
  };

  function executeUnit(statements) {
    const before = `${file}.before`;
    copyFileSync(file, before);
    const results = [];
    try {
      statements.forEach((statement, k) => {
        const values = (statement.values ?? []).map((v) => (v && typeof v === 'object' ? results[v.$lastInsertId].lastInsertId : v));
        let outcome;
        try {
          outcome = execute(statement.query, values);
        } catch (error) {
          throw `statement ${k}: ${error}`;
        }
        const expected = statement.expectChanges ?? (statement.requireChange ? 1 : 0);
        if (outcome[0] < expected) throw statement.failText ?? `statement ${k}: ${outcome[0]} rows changed, ${expected} expected`;
        results.push({ rowsAffected: outcome[0], lastInsertId: outcome[1] });
      });
    } catch (error) {
      copyFileSync(before, file);
      throw error;
    } finally {
      rmSync(before, { force: true });
    }
    return results;
  }

  const answers = {
    'plugin:sql|load': (args) => args.db,
    'plugin:sql|execute': (args) => execute(args.query, args.values),
    'plugin:sql|select': (args) => run(`${withValues(args.query, args.values ?? [])};`),
    'plugin:sql|execute_batch': (args) => executeUnit(args.statements),
    get_or_create_device_id: () => deviceId,
  };
  return {
    file,
    sql: run,
    install() {
      globalThis.__TESSARY__ = {
        invoke: async (cmd, args) => {
          if (!answers[cmd]) throw `no such command in the test: ${cmd}`;
          return answers[cmd](args);
        },
      };
    },
    remove() {
      delete globalThis.__TESSARY__;
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
