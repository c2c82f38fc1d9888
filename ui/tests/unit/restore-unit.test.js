// The statements of a restore: what may reach statement text, the order of deletes and inserts,
// and the envelope checks that come before any database work.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { buildRestoreUnit, checkEnvelope, restoreTableOrder } from '../../src/sync/restoreUnit.js';

const columns = {
  schools: ['id', 'school_name', 'school_code', 'phone', 'email', 'username', 'password_hash', 'created_at'],
  students: ['id', 'school_id', 'full_name', 'class'],
  library_books: ['id', 'school_id', 'title'],
  library_issues: ['id', 'school_id', 'book_id', 'borrower_name'],
  school_settings: ['school_id', 'logo_data_url'],
};

function fakeDb() {
  const reads = [];
  return {
    reads,
    async select(query, values) {
      assert.equal(query, 'SELECT name FROM pragma_table_info(?)');
      reads.push(values[0]);
      return (columns[values[0]] ?? []).map((name) => ({ name }));
    },
  };
}

const hostile = "full_name) VALUES (1); DROP TABLE schools; --";
const envelope = () => ({
  format: 'tessary.bak.v1',
  school_id: 7,
  school_code: 'S7',
  tables: {
    schools: [{ id: 7, school_name: 'Seven', school_code: 'S7', phone: true, username: 'u', password_hash: 'h' }],
    library_issues: [{ id: 1, school_id: 7, book_id: 3, borrower_name: 'A' }],
    students: [
      { id: 1, school_id: 7, full_name: 'A', class: '5', [hostile]: 'x', nickname: 'y' },
      { nickname: 'only unknown members' },
      { id: 2, school_id: 8, full_name: 'Other school', class: '5' },
      { id: 3, school_id: 7, full_name: ['not', 'a', 'value'], class: '5' },
      { id: 4, school_id: 7, full_name: { $lastInsertId: 0 }, class: '5' },
      // A BLOB, as the bridge reads one, and an empty one.
      { id: 5, school_id: 7, full_name: [0, 255, 16], class: '5' },
      { id: 6, school_id: 7, full_name: [], class: '5' },
      { id: { sql: '1; DROP TABLE schools' }, school_id: 7, full_name: 'No usable id', class: '5' },
    ],
    library_books: [{ id: 3, school_id: 7, title: 'Atlas' }],
    school_settings: [{ school_id: 7, logo_data_url: null }],
    'students; DROP TABLE schools': [{ id: 9, school_id: 7 }],
  },
});

test('only fixed table names and real columns reach statement text, every value positional', async () => {
  const db = fakeDb();
  const { statements: unit } = await buildRestoreUnit(db, envelope());
  const known = new Set(restoreTableOrder);
  for (const { query, values } of unit) {
    assert.equal((query.match(/\?/g) ?? []).length, values.length, query);
    // The only literal: a BLOB's bytes, in hex digits alone.
    for (const literal of query.match(/'[^']*'/g) ?? []) assert.match(literal, /^'(?:[0-9a-f]{2})*'$/, query);
    assert.ok(!query.includes('DROP') && !query.includes('nickname') && !query.includes('--'), query);
    const insert = /^INSERT (?:OR REPLACE )?INTO (\w+) \(([\w, ]+)\)/.exec(query);
    const remove = /^DELETE FROM (\w+) WHERE school_id = \?$/.exec(query);
    assert.ok(insert || remove, query);
    const table = (insert ?? remove)[1];
    assert.ok(table === 'schools' || known.has(table), table);
    if (insert) for (const name of insert[2].split(', ')) assert.ok(columns[table].includes(name), `${table}.${name}`);
  }
  // Each table's columns are read once, and only for tables with rows.
  assert.deepEqual(db.reads.sort(), ['library_books', 'library_issues', 'school_settings', 'students']);
});

test('the school row comes first, then every delete children first, then the rows parents first', async () => {
  const { statements: unit, firstRow } = await buildRestoreUnit(fakeDb(), envelope());
  const tableOf = (query) => /(?:INTO|FROM) (\w+)/.exec(query)[1];
  assert.equal(tableOf(unit[0].query), 'schools');
  assert.equal(unit[0].requireChange, true, 'the school upsert must change its row');

  const deletes = unit.filter((s) => s.query.startsWith('DELETE'));
  assert.deepEqual(deletes.map((s) => tableOf(s.query)), [...restoreTableOrder].reverse());
  assert.ok(deletes.every((s) => s.values[0] === 7 && s.onError === undefined), 'a failing delete fails the restore');
  assert.deepEqual(unit.slice(1, 1 + deletes.length), deletes);

  assert.equal(firstRow, 1 + deletes.length);
  const inserts = unit.slice(firstRow);
  const insertTables = inserts.map((s) => tableOf(s.query));
  assert.deepEqual(insertTables.filter((t, i) => t !== insertTables[i - 1]), ['students', 'library_books', 'library_issues', 'school_settings']);
  assert.ok(inserts.every((s) => s.onError === 'skip'), 'a refused row is skipped');
  assert.deepEqual(inserts[0].values.slice(0, 4), [1, 7, 'A', '5']);
});

test('every row of the school gets its statement: bytes carried, values no column can hold emptied and counted', async () => {
  const { statements, firstRow, emptiedValues, leftOutRows } = await buildRestoreUnit(fakeDb(), envelope());
  const students = statements.slice(firstRow).filter((s) => s.query.includes('INTO students'));
  const byId = new Map(students.map((s) => [s.values.at(-2), s]));
  assert.deepEqual([...byId.keys()], [1, 3, 4, 5, 6], 'every row of this school with an id that can be carried');

  const cases = [
    // [id, how the statement writes full_name, the value bound for it when a parameter]
    [1, '?', 'A'],
    [3, '?', null], // a list of texts is no BLOB
    [4, '?', null],
    [5, "X'00ff10'"],
    [6, "X''"],
  ];
  for (const [id, mark, bound] of cases) {
    const { query, values } = byId.get(id);
    const marks = /SELECT (.*) WHERE NOT EXISTS/.exec(query)[1].split(', ');
    assert.equal(marks[2], mark, `row ${id}: ${query}`);
    if (mark === '?') assert.equal(values[2], bound, `row ${id}`);
    else assert.deepEqual(values.slice(0, 3), [id, 7, '5'], `row ${id}: the bytes are not bound`);
  }
  // Rows 3 and 4, and the school row's `true`.
  assert.equal(emptiedValues, 3);
  assert.match(statements[0].query, /VALUES \(\?, \?, \?, \?, \?, \?, \?, \?\)/);
  assert.equal(statements[0].values[3], null, "the school's phone");
  // The row of unknown members, the other school's row and the row whose id is an object.
  assert.equal(leftOutRows, 3);
});

test('envelopes that cannot be restored are refused before any database work', () => {
  const school = { id: 7, school_name: 'Seven', school_code: 'S7' };
  const cases = [
    [null, 'Unsupported backup format.'],
    [[], 'Unsupported backup format.'],
    [{ school_id: 7, tables: { schools: [school] } }, 'Unsupported backup format.'],
    [{ format: 'tessary.bak.v2', school_id: 7, tables: { schools: [school] } }, 'Unsupported backup format.'],
    [{ format: 'TESSARY.BAK.V1', school_id: 7, tables: { schools: [school] } }, 'Unsupported backup format.'],
    [{ format: 'tessary.bak.v1 ', school_id: 7, tables: { schools: [school] } }, 'Unsupported backup format.'],
    [{ format: 'tessary.bak.v1', school_id: 7 }, 'Backup has no school record.'],
    [{ format: 'tessary.bak.v1', school_id: 7, tables: {} }, 'Backup has no school record.'],
    [{ format: 'tessary.bak.v1', school_id: 7, tables: { schools: [] } }, 'Backup has no school record.'],
    [{ format: 'tessary.bak.v1', school_id: 7, tables: { schools: [null] } }, 'Backup has no school record.'],
    // The school row of another school: its rows would be deleted under one id, written under another.
    [{ format: 'tessary.bak.v1', school_id: 8, tables: { schools: [school] } }, 'Backup has no school record.'],
    [{ format: 'tessary.bak.v1', tables: { schools: [{ school_name: 'No id' }] } }, 'Backup has no school record.'],
  ];
  for (const [value, text] of cases) {
    assert.throws(() => checkEnvelope(value), (error) => error instanceof Error && error.message === text, JSON.stringify(value));
  }
  assert.doesNotThrow(() => checkEnvelope({ format: 'tessary.bak.v1', school_id: 7, tables: { schools: [school] } }));
});
