import { test } from 'node:test';
import assert from 'node:assert/strict';

import { errorJson, errorText, messageText } from '../../src/native/errorText.js';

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
