// A register's table queries: the statements as the registers have always run them (a new row's
// id taken from the installation's block), and the values each sends in the order of its `?`s (the
// school id last where an id picks the row).
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { newRowId } from '../../src/native/rowIds.js';
import { recordStatements, schoolRecords } from '../../src/native/schoolRecords.js';
import { studentTable } from '../../src/features/students/queries.js';
import { teacherTable } from '../../src/features/teachers/queries.js';

test('the students and faculty registers run their tables\' statements', () => {
  const cases = [
    [studentTable, {
      load: 'SELECT * FROM students WHERE school_id = ? ORDER BY class, section, full_name',
      one: 'SELECT * FROM students WHERE id = ? AND school_id = ?',
      add: `INSERT INTO students (id, school_id, full_name, class, section, roll_number, gender, date_of_birth, guardian_name, guardian_phone, address) VALUES (${newRowId('students')}, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      edit: 'UPDATE students SET full_name = ?, class = ?, section = ?, roll_number = ?, gender = ?, date_of_birth = ?, guardian_name = ?, guardian_phone = ?, address = ? WHERE id = ? AND school_id = ?',
      remove: 'DELETE FROM students WHERE id = ? AND school_id = ?',
    }],
    [teacherTable, {
      load: 'SELECT * FROM teachers WHERE school_id = ? ORDER BY full_name',
      one: 'SELECT * FROM teachers WHERE id = ? AND school_id = ?',
      add: `INSERT INTO teachers (id, school_id, full_name, subject, phone, email, gender, qualification, address) VALUES (${newRowId('teachers')}, ?, ?, ?, ?, ?, ?, ?, ?)`,
      edit: 'UPDATE teachers SET full_name = ?, subject = ?, phone = ?, email = ?, gender = ?, qualification = ?, address = ? WHERE id = ? AND school_id = ?',
      remove: 'DELETE FROM teachers WHERE id = ? AND school_id = ?',
    }],
  ];
  for (const [table, statements] of cases) assert.deepEqual(recordStatements(table), statements, table.table);
  // A table whose rows take no block ids has no register statements.
  assert.throws(() => recordStatements({ table: 'schools', columns: ['school_name'], orderColumns: ['school_name'] }), /takes no block ids/);
});

test('each query sends its values in the order of its statement; one answers null for no row, edit whether a row changed', async (t) => {
  const sent = [];
  let affected = 1;
  globalThis.__TESSARY__ = {
    invoke(cmd, args) {
      if (cmd === 'plugin:sql|load') return Promise.resolve(args.db);
      // The database's first load (its table statements and id block) is not the register's.
      if (!/\bstudents\b/.test(args.query ?? '')) return Promise.resolve(cmd === 'plugin:sql|select' ? [] : [0, 0]);
      sent.push([args.query.split(' ')[0], args.values]);
      return Promise.resolve(cmd === 'plugin:sql|select' ? [] : [affected, 9]);
    },
  };
  t.after(() => delete globalThis.__TESSARY__);
  const q = schoolRecords({ table: 'students', columns: ['a', 'b'], orderColumns: ['a'] });
  assert.deepEqual(await q.load(7), []);
  assert.equal(await q.one(7, 3), null);
  await q.add(7, ['x', 'y']);
  assert.equal(await q.edit(7, 3, ['x', 'y']), true);
  affected = 0;
  assert.equal(await q.edit(7, 3, ['x', 'y']), false);
  await q.remove(7, 3);
  assert.deepEqual(sent, [
    ['SELECT', [7]],
    ['SELECT', [3, 7]],
    ['INSERT', [7, 'x', 'y']],
    ['UPDATE', ['x', 'y', 3, 7]],
    ['UPDATE', ['x', 'y', 3, 7]],
    ['DELETE', [3, 7]],
  ]);
});
