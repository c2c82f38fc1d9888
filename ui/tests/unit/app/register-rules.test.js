import { test } from 'node:test';
import assert from 'node:assert/strict';

import { execFileSync } from 'node:child_process';

import {
  choiceOrNull, compareAsSql, compareCodePoints, distinctSorted, optionalText, passesFilter, rowMatchesSearch,
  searchKey, sortedPlace,
} from '../../../src/app/registerRules.js';

test('optional fields are trimmed and stored as null when empty', () => {
  for (const [input, stored] of [
    ['', null], ['   ', null], ['\t\n', null], [undefined, null], [null, null],
    ['  A ', 'A'], ['08', '08'], [' <b>x</b> ', '<b>x</b>'], ['مرحبا ', 'مرحبا'],
  ]) {
    assert.equal(optionalText(input), stored, JSON.stringify(input));
  }
  assert.equal(choiceOrNull(''), null);
  assert.equal(choiceOrNull('Female'), 'Female');
  assert.equal(choiceOrNull('2012-03-04'), '2012-03-04');
});

test('filter options are distinct, non-empty and in code-unit order', () => {
  const rows = [
    { v: '9' }, { v: '10' }, { v: '8' }, { v: '10' }, { v: null }, { v: '' }, {},
    { v: 'english' }, { v: 'Mathematics' }, { v: 'Biology' }, { v: 'Äpfel' }, { v: 'Zoology' },
  ];
  assert.deepEqual(distinctSorted(rows, 'v'), ['10', '8', '9', 'Biology', 'Mathematics', 'Zoology', 'english', 'Äpfel']);
});

test('search ignores case and surrounding spaces and treats null as empty text', () => {
  const table = [
    ['', ['x'], true],
    ['12', ['Asha', '112'], true],
    ['12', ['Ravi 12', null], true],
    ['12', ['Asha', null], false],
    ['math', ['Mathew', null], true],
    ['math', ['Sita', 'Mathematics'], true],
    ['null', ['Sita', null], false],
  ];
  for (const [typed, [name, other], expected] of table) {
    const row = { name, other };
    assert.equal(rowMatchesSearch(searchKey(`  ${typed.toUpperCase()} `), row, ['name', 'other']), expected, `${typed} in ${name}, ${other}`);
    // Asked again (texts now cached) and over one column only.
    assert.equal(rowMatchesSearch(searchKey(typed), row, ['name', 'other']), expected);
    assert.equal(rowMatchesSearch(searchKey(typed), row, ['name']), typed === '' || String(name).toLowerCase().includes(typed));
  }
});

test('filters match exactly, case included', () => {
  assert.equal(passesFilter('', null), true);
  assert.equal(passesFilter('A', 'A'), true);
  assert.equal(passesFilter('A', 'a'), false);
  assert.equal(passesFilter('A', null), false);
  assert.equal(passesFilter('8', '08'), false);
});

// Rows whose order under ORDER BY class, section, full_name holds the traps: NULL sections, numbers
// as text, capitals before small letters, prefixes, and characters either side of the surrogates
// (U+E000–U+FFFF sort before an emoji in SQLite, after it in UTF-16 code units).
const orderRows = [
  ['8', null, 'Zoe'], ['8', 'A', 'asha'], ['8', 'A', 'Asha'], ['10', 'B', 'Bina'], ['10', null, 'Ram'],
  ['9', 'A', 'Ram'], ['9', 'A', 'Ram Rai'], ['9', 'A', '\uff21nu'], ['9', 'A', '\u{1f600} Smile'], ['9', 'A', '\ue000 Private'],
  ['9', 'a', 'Dipa'], ['9', '', 'Empty'], ['\u00c4', 'A', 'Umlaut'], ['Z', 'A', 'Zed'], ['8', 'A', 'Asha Rai'],
].map(([cls, section, name], id) => ({ id, class: cls, section, full_name: name }));
const orderColumns = ['class', 'section', 'full_name'];

/** The rows' ids in SQLite's own order, by the sqlite3 program. */
function sqliteOrder(rows) {
  const quote = (v) => (v === null ? 'NULL' : `'${v.replaceAll("'", "''")}'`);
  const values = rows.map((r) => `(${r.id}, ${quote(r.class)}, ${quote(r.section)}, ${quote(r.full_name)})`).join(', ');
  const sql = `CREATE TABLE t (id INTEGER, class TEXT, section TEXT, full_name TEXT); INSERT INTO t VALUES ${values};
    SELECT id FROM t ORDER BY class, section, full_name;`;
  return JSON.parse(execFileSync('sqlite3', ['-json', ':memory:'], { input: sql, encoding: 'utf8' })).map((r) => r.id);
}

test('rows compare as SQLite orders them: NULL first, then by UTF-8 bytes', () => {
  const expected = sqliteOrder(orderRows);
  assert.deepEqual([...orderRows].sort((a, b) => compareAsSql(a, b, orderColumns)).map((r) => r.id), expected);
  // The fixture holds a case where code-unit order differs, so a plain `<` comparison fails here.
  const byCodeUnits = [...orderRows].sort((a, b) => {
    for (const c of orderColumns) if (a[c] !== b[c]) return a[c] === null ? -1 : b[c] === null ? 1 : a[c] < b[c] ? -1 : 1;
    return 0;
  });
  assert.notDeepEqual(byCodeUnits.map((r) => r.id), expected);

  for (const [a, b, sign] of [
    ['', '', 0], ['a', 'ab', -1], ['Z', 'a', -1], ['10', '8', -1], ['\uffff', '\u{10000}', -1], ['\u{1f600}', '\u{1f601}', -1], ['\ud7ff', '\ue000', -1],
  ]) {
    assert.equal(Math.sign(compareCodePoints(a, b)), sign, `${a} vs ${b}`);
    assert.equal(Math.sign(compareCodePoints(b, a)) || 0, -sign || 0, `${b} vs ${a}`);
  }
  assert.ok(compareAsSql({ v: 5 }, { v: '1' }, ['v']) < 0, 'numbers before text');
  assert.ok(compareAsSql({ v: null }, { v: 0 }, ['v']) < 0, 'NULL before numbers');
  assert.ok(compareAsSql({ v: 10 }, { v: 9 }, ['v']) > 0, 'numbers by value');
});

test('a new row is placed where a fresh load lists it, after its equals', () => {
  const sorted = sqliteOrder(orderRows).map((id) => orderRows[id]);
  sorted.forEach((row, index) => {
    const rest = sorted.filter((r) => r !== row);
    assert.equal(sortedPlace(rest, row, orderColumns), index, row.full_name);
  });
  assert.equal(sortedPlace([], sorted[0], orderColumns), 0);
  const twin = { ...sorted[3], id: 99 };
  assert.equal(sortedPlace(sorted, twin, orderColumns), 4);
});
