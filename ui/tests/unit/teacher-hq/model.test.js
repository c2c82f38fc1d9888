// Teacher HQ's rules: the name fold that must agree with the database's lower(), and the texts of
// classes and of the attendance placeholder.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { attendanceMessage, classListText, classOptionText, matchName } from '../../../src/features/teacher-hq/model.js';

test('names fold only A–Z and lose surrounding blanks, as the database lower() compares them', () => {
  for (const [name, folded] of [
    ['  Asha RAO ', 'asha rao'], ['Émile Durand', 'Émile durand'], ['ÉMILE', 'Émile'], ['İnci', 'İnci'],
    ['', ''], [null, ''], [undefined, ''], ['O\'NEIL-SMITH', 'o\'neil-smith'],
  ]) {
    assert.equal(matchName(name), folded, String(name));
  }
});

test('classes read as label[-section] [— subject] [(teacher)] in the list and label[-section] [· subject] in the select', () => {
  const cases = [
    [{ class_label: '8', section: 'A', subject: 'Science' }, '8-A — Science', '8-A · Science'],
    [{ class_label: '8', section: '', subject: null }, '8', '8'],
    [{ class_label: '10', section: null, subject: 'Maths', teacher_name: 'Ravi' }, '10 — Maths (Ravi)', '10 · Maths'],
    [{ class_label: '7', section: 'B', subject: '', teacher_name: 'Sita' }, '7-B (Sita)', '7-B'],
  ];
  for (const [row, listed, option] of cases) {
    assert.equal(classListText(row), listed);
    assert.equal(classOptionText(row), option);
  }
});

test('the attendance placeholder names the chosen class, or "your class" without one', () => {
  const line = '\n\nFull roll-call & sync arrives in a later phase. Roster lives under Students for now.';
  assert.equal(attendanceMessage('8-A · Science'), `Attendance stub for 8-A · Science.${line}`);
  assert.equal(attendanceMessage('No assigned classes'), `Attendance stub for No assigned classes.${line}`);
  assert.equal(attendanceMessage(undefined), `Attendance stub for your class.${line}`);
});
