// The ledger search asks the database again: the ledger query with a search text, run by the
// sqlite3 program on a scratch table of bills, keeps exactly the names the search rule keeps over
// every bill, whatever the text holds (LIKE's own characters, letters with and without case).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';

import { filterLedger } from '../../../src/features/accountancy/model.js';

const names = [
  'Ram Sharma', 'Shriram', 'RAMA', '50% Scholar', '5000 Club', 'a_b', 'axb', 'a\\b', 'Élodie', 'élodie Roy', 'ZOË', 'राम थापा',
  "O'Neil",
];

const quote = (value) => (typeof value === 'number' ? String(value) : `'${String(value).replaceAll("'", "''")}'`);

// Two schools' bills: the other school holds every name as well and must never show.
const bills = `CREATE TABLE fee_invoices (id INTEGER PRIMARY KEY, school_id INTEGER, student_id INTEGER,
  student_name TEXT, class_label TEXT, amount REAL, amount_paid REAL);
${[1, 2].flatMap((school) => names.map((name, i) => `INSERT INTO fee_invoices (school_id, student_id, student_name, class_label, amount, amount_paid)
  VALUES (${school}, ${school * 100 + i}, ${quote(name)}, '8', 100, 0);`)).join('\n')}`;

/** A stand-in bridge whose selects run on the scratch bills (values put in for the `?` in order). */
function sqliteBridge() {
  globalThis.__TESSARY__ = {
    invoke(cmd, args) {
      if (cmd === 'plugin:sql|load') return Promise.resolve(args.db);
      if (cmd === 'plugin:sql|execute') return Promise.resolve([0, 0]);
      if (cmd !== 'plugin:sql|select') return Promise.reject(`Command ${cmd} not found`);
      const values = [...args.values];
      const sql = args.query.replace(/\?/g, () => quote(values.shift()));
      const out = execFileSync('sqlite3', ['-json', ':memory:'], { input: `${bills}\n${sql};`, encoding: 'utf8' });
      return Promise.resolve(out.trim() ? JSON.parse(out) : []);
    },
  };
}

test('the ledger read with a search keeps exactly the names the search finds', async (t) => {
  sqliteBridge();
  t.after(() => delete globalThis.__TESSARY__);
  const q = await import('../../../src/features/accountancy/queries.js');
  const everyRow = names.map((student_name) => ({ student_name }));
  const cases = [
    ['', names],
    ['  RAM ', ['Ram Sharma', 'Shriram', 'RAMA']],
    ['%', ['50% Scholar']],
    ['0%', ['50% Scholar']],
    ['_', ['a_b']],
    ['a_b', ['a_b']],
    ['\\', ['a\\b']],
    ["o'n", ["O'Neil"]],
    ['ÉLODIE', ['Élodie', 'élodie Roy']],
    ['zoë', ['ZOË']],
    ['राम', ['राम थापा']],
    ['nobody', []],
  ];
  for (const [search, expected] of cases) {
    const read = await q.ledger(1, search);
    assert.deepEqual(filterLedger(read, search).map((r) => r.student_name).sort(), [...expected].sort(), `search ${JSON.stringify(search)}`);
    assert.deepEqual(filterLedger(everyRow, search).map((r) => r.student_name).sort(), [...expected].sort(), `rule ${JSON.stringify(search)}`);
    assert.ok(read.every((r) => r.student_id < 200), 'only the school\'s own bills');
    // Where the text has no letter with a case beyond ASCII, the database alone gives the match.
    if (!/[^\x00-\x7f]/.test(search)) assert.equal(read.length, expected.length, `read ${JSON.stringify(search)}`);
  }
});
