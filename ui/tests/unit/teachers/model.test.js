import { test } from 'node:test';
import assert from 'node:assert/strict';

import { subjectOptions, teacherFilter, teacherValues } from '../../../src/features/teachers/model.js';

const rows = [
  { id: 1, full_name: 'Mathew K', subject: 'Biology' },
  { id: 2, full_name: 'Sita', subject: 'Mathematics' },
  { id: 3, full_name: 'Ram', subject: null },
  { id: 4, full_name: 'Gita', subject: 'english' },
];

test('search covers name and subject; the subject filter is exact', () => {
  const table = [
    [{ search: '', subjectFilter: '' }, [1, 2, 3, 4]],
    [{ search: 'math', subjectFilter: '' }, [1, 2]],
    [{ search: ' MATH ', subjectFilter: 'Mathematics' }, [2]],
    [{ search: '', subjectFilter: 'mathematics' }, []],
    [{ search: '', subjectFilter: 'english' }, [4]],
  ];
  for (const [criteria, ids] of table) {
    assert.deepEqual(rows.filter(teacherFilter(criteria)).map((r) => r.id), ids, JSON.stringify(criteria));
  }
});

test('subjects are offered in code-unit order with no option for a missing subject', () => {
  assert.deepEqual(subjectOptions(rows), [
    { value: 'Biology', label: 'Biology' }, { value: 'Mathematics', label: 'Mathematics' }, { value: 'english', label: 'english' },
  ]);
});

test('only the full name is required; the e-mail is stored as typed', () => {
  assert.deepEqual(teacherValues({ teacherFullName: ' Sita ' }).values, ['Sita', null, null, null, null, null, null]);
  assert.deepEqual(
    teacherValues({
      teacherFullName: 'Sita', teacherSubject: ' Maths ', teacherPhone: '98', teacherEmail: ' not-an-address ',
      teacherGender: 'Other', teacherQualification: ' M.Sc. ', teacherAddress: ' ',
    }).values,
    ['Sita', 'Maths', '98', 'not-an-address', 'Other', 'M.Sc.', null],
  );
  assert.deepEqual(teacherValues({ teacherFullName: '  ' }), { error: 'Full Name is a required field.' });
});
