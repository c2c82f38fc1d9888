import { test } from 'node:test';
import assert from 'node:assert/strict';

import { moduleIds, roleDefaultModules } from '../../../src/app/modules.js';
import {
  accessText, assignmentValues, grantsToStore, roleTicks, staffFailureMessage, staffFormCheck, staffStatusPill, teacherOptionLabel,
} from '../../../src/features/principal/model.js';

/** What the grid would store for the ticked ids: collected in grid order, whatever the click order. */
function storedFor(ticked) {
  return grantsToStore(moduleIds.filter((id) => ticked.includes(id)));
}

test('grants are stored in grid order with dashboard first, or null for role defaults', () => {
  const table = [
    [[], null],
    [['students'], '["dashboard","students"]'],
    [['lms', 'teacher_hq', 'dashboard', 'simulations', 'schedule'], '["dashboard","schedule","simulations","teacher_hq","lms"]'],
    [['settings', 'gate'], '["dashboard","gate","settings"]'],
    [[...moduleIds], JSON.stringify(moduleIds)],
  ];
  for (const [ticked, stored] of table) assert.equal(storedFor(ticked), stored, ticked.join());
});

test('a role change ticks its defaults; an unknown role or a prototype name ticks nothing', () => {
  assert.equal(storedFor(roleTicks('teacher', roleDefaultModules)), '["dashboard","schedule","simulations","teacher_hq","lms"]');
  assert.deepEqual(roleTicks('gate', roleDefaultModules), ['dashboard', 'gate']);
  for (const role of ['toString', '__proto__', 'constructor', '', 'Teacher']) {
    assert.deepEqual(roleTicks(role, roleDefaultModules), [], role);
  }
});

test('the Access column counts a non-empty stored array and otherwise reads role defaults', () => {
  const table = [
    [null, 'role defaults'], ['', 'role defaults'], ['  ', 'role defaults'], ['[]', 'role defaults'],
    ['{"a":1}', 'role defaults'], ['"students"', 'role defaults'], ['not json', 'role defaults'],
    ['["students"]', '1 modules'], ['["dashboard","students"]', '2 modules'], ['["gate","nonsense"]', '2 modules'],
  ];
  for (const [stored, shown] of table) assert.equal(accessText(stored), shown, String(stored));
});

test('the staff form refuses missing names and a new account without a password', () => {
  const table = [
    [{ staffId: '', fullName: ' ', username: 'pat', password: 'x' }, 'Full name and username are required.'],
    [{ staffId: '3', fullName: 'Pat', username: '  ', password: '' }, 'Full name and username are required.'],
    [{ staffId: '', fullName: 'Pat', username: 'pat', password: '' }, 'Password is required for new staff.'],
  ];
  for (const [form, message] of table) assert.deepEqual(staffFormCheck(form), { error: message });
  assert.deepEqual(staffFormCheck({ staffId: '3', fullName: ' Pat ', username: ' pat ', password: '' }), { fullName: 'Pat', username: 'pat', isNew: false });
  assert.deepEqual(staffFormCheck({ staffId: '', fullName: 'Pat', username: 'Pat', password: '  ' }), { fullName: 'Pat', username: 'Pat', isNew: true });
});

test('a UNIQUE failure names the duplicate username; others show the error as JSON', () => {
  const table = [
    ['UNIQUE constraint failed: staff_users.school_id, staff_users.username', 'That username already exists for this school.'],
    [new Error('UNIQUE constraint failed: staff_users.username'), 'That username already exists for this school.'],
    ['hashing failed', 'ERROR: "hashing failed"'],
    [new Error('bridge gone'), 'ERROR: "bridge gone"'],
  ];
  for (const [error, message] of table) assert.equal(staffFailureMessage(error), message);
});

test('status pills and teacher options', () => {
  assert.deepEqual(staffStatusPill('active'), { modifier: 'live', text: 'ACTIVE' });
  assert.deepEqual(staffStatusPill('disabled'), { modifier: 'demo', text: 'DISABLED' });
  assert.equal(teacherOptionLabel({ full_name: 'Sita', subject: 'Maths' }), 'Sita · Maths');
  assert.equal(teacherOptionLabel({ full_name: 'Ram', subject: null }), 'Ram');
});

test('an assignment needs a teacher and a class; blank section and subject become null', () => {
  assert.deepEqual(assignmentValues({ teacherId: '4', classLabel: ' 08 ', section: ' ', subject: ' Maths ' }).values, [4, '08', null, 'Maths']);
  for (const form of [{ teacherId: '', classLabel: '8' }, { teacherId: '4', classLabel: '  ' }, { teacherId: 'x', classLabel: '8' }, { teacherId: '-1', classLabel: '8' }]) {
    assert.deepEqual(assignmentValues(form), { error: 'Teacher and class are required.' }, JSON.stringify(form));
  }
});
