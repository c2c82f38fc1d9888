import { test } from 'node:test';
import assert from 'node:assert/strict';

import { choiceOrNull, distinctSorted, errorJson, optionalText, passesFilter, rowMatchesSearch, searchKey } from '../../../src/app/registerRules.js';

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

test('failures show as JSON text, an Error by its message and never as {}', () => {
  const table = [
    ['FOREIGN KEY constraint failed', '"FOREIGN KEY constraint failed"'],
    [new Error('bridge gone'), '"bridge gone"'],
    [new TypeError('x is not a function'), '"x is not a function"'],
    [{ code: 5 }, '{"code":5}'],
    [undefined, 'undefined'],
    [null, 'null'],
  ];
  for (const [error, shown] of table) assert.equal(errorJson(error), shown);
});
