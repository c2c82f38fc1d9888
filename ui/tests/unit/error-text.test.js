import { test } from 'node:test';
import assert from 'node:assert/strict';

import { errorJson, errorText, messageText, textOrJson, writeErrorText } from '../../src/native/errorText.js';

test('failures show as JSON text, an Error by its message and never as {}', () => {
  const cyclic = {};
  cyclic.self = cyclic;
  const table = [
    ['FOREIGN KEY constraint failed', '"FOREIGN KEY constraint failed"'],
    [new Error('bridge gone'), '"bridge gone"'],
    [new TypeError('x is not a function'), '"x is not a function"'],
    [{ code: 5 }, '{"code":5}'],
    [undefined, 'undefined'],
    [null, 'null'],
    [cyclic, '[object Object]'],
  ];
  for (const [error, shown] of table) assert.equal(errorJson(error), shown);
});

test('failures show as plain text, "" for nothing and the string form for a bare Error', () => {
  const table = [
    ['no such table: x', 'no such table: x'],
    [new Error('disk full'), 'disk full'],
    [new Error(''), 'Error'],
    [{ message: 'from the bridge' }, 'from the bridge'],
    [null, ''],
    [undefined, ''],
    [42, '42'],
  ];
  for (const [error, shown] of table) assert.equal(errorText(error), shown);
});

test('a failure in a message of its own loses a leading "Error:" and the blanks after it', () => {
  const table = [
    [new Error('Assign teachers to classes first (Principal Console).'), 'Assign teachers to classes first (Principal Console).'],
    ['no such table: timetable_slots', 'no such table: timetable_slots'],
    ['Error:   disk I/O error', 'disk I/O error'],
    ['Not an Error: kept', 'Not an Error: kept'],
    [new Error(''), 'Error'],
    [null, ''],
  ];
  for (const [error, shown] of table) assert.equal(messageText(error), shown);
});

test('a failure after a caption shows a text as it is and anything else as JSON; a failed write after "ERROR: "', () => {
  const cyclic = {};
  cyclic.self = cyclic;
  const coded = new Error('database is locked');
  coded.code = 5;
  // Each row: the failure, as text after a caption, as a failed write's message.
  const table = [
    ['no such table: x', 'no such table: x', 'ERROR: "no such table: x"'],
    ['UNIQUE constraint failed', 'UNIQUE constraint failed', 'ERROR: "UNIQUE constraint failed"'],
    ['', '', 'ERROR: ""'],
    [new Error('disk full'), 'disk full', 'ERROR: "disk full"'],
    [new Error('boom'), 'boom', 'ERROR: "boom"'],
    [new Error(''), '', 'ERROR: ""'],
    [new TypeError('x is not a function'), 'x is not a function', 'ERROR: "x is not a function"'],
    [coded, 'database is locked', 'ERROR: "database is locked"'],
    [{ code: 5 }, '{"code":5}', 'ERROR: {"code":5}'],
    [{ a: 1 }, '{"a":1}', 'ERROR: {"a":1}'],
    [{ message: 'from the bridge' }, '{"message":"from the bridge"}', 'ERROR: {"message":"from the bridge"}'],
    [[1, 'a'], '[1,"a"]', 'ERROR: [1,"a"]'],
    [cyclic, '[object Object]', 'ERROR: [object Object]'],
    [null, 'null', 'ERROR: null'],
    [undefined, 'undefined', 'ERROR: undefined'],
    [42, '42', 'ERROR: 42'],
    [true, 'true', 'ERROR: true'],
    [10n, '10', 'ERROR: 10'],
  ];
  for (const [error, text, written] of table) {
    assert.equal(textOrJson(error), text, String(error));
    assert.equal(writeErrorText(error), written, String(error));
  }
});
