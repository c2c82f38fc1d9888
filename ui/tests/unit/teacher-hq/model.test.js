// Teacher HQ's rules: the name fold and the teachers it finds, and the texts of classes and of the
// attendance placeholder.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { attendanceMessage, classListText, classOptionText, matchName, teachersNamed } from '../../../src/features/teacher-hq/model.js';

test('names fold every letter with a case, not A–Z alone, and lose surrounding blanks', () => {
  for (const [name, folded] of [
    ['  Asha RAO ', 'asha rao'], ['Émile Durand', 'émile durand'], ['ÉMILE', 'émile'], ['İnci', 'i\u0307nci'],
    ['Bishnu Prasad Ḍhakāl', 'bishnu prasad ḍhakāl'], ['BISHNU PRASAD ḌHAKĀL', 'bishnu prasad ḍhakāl'], ['ΣΟΦΙΑ Ζ', 'σοφια ζ'],
    ['', ''], [null, ''], [undefined, ''], ['O\'NEIL-SMITH', 'o\'neil-smith'],
  ]) {
    assert.equal(matchName(name), folded, String(name));
  }
});

test('a staff name finds every teacher of that name, whatever the letter case on either side', () => {
  const teachers = [
    { id: 1, full_name: 'Bishnu Prasad Ḍhakāl' }, { id: 2, full_name: 'Émile Durand' }, { id: 3, full_name: 'ÉMILE DURAND' },
    { id: 4, full_name: 'Asha Rao' }, { id: 5, full_name: '' },
  ];
  for (const [staff, ids] of [
    ['bishnu prasad ḍhakāl', [1]], [' émile durand ', [2, 3]], ['ASHA RAO', [4]], ['Asha', []], ['  ', []], [null, []],
  ]) {
    assert.deepEqual(teachersNamed(teachers, staff).map((t) => t.id), ids, String(staff));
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
