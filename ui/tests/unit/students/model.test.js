import { test } from 'node:test';
import assert from 'node:assert/strict';

import { classSectionText, studentFilter, studentFilterOptions, studentValues } from '../../../src/features/students/model.js';

const rows = [
  { id: 1, full_name: 'Asha Rai', class: '10', section: 'A', roll_number: '112' },
  { id: 2, full_name: 'Bikash 12', class: '8', section: null, roll_number: null },
  { id: 3, full_name: 'Chandra', class: '8', section: 'B', roll_number: '12' },
  { id: 4, full_name: 'Dipa', class: '9', section: 'a', roll_number: '7' },
];

test('search and filters pick the rows in list order', () => {
  const table = [
    [{ search: '', classFilter: '', sectionFilter: '' }, [1, 2, 3, 4]],
    [{ search: ' 12 ', classFilter: '', sectionFilter: '' }, [1, 2, 3]],
    [{ search: 'ASHA', classFilter: '', sectionFilter: '' }, [1]],
    [{ search: '', classFilter: '8', sectionFilter: '' }, [2, 3]],
    [{ search: '', classFilter: '', sectionFilter: 'A' }, [1]],
    [{ search: '', classFilter: '', sectionFilter: 'a' }, [4]],
    [{ search: '12', classFilter: '8', sectionFilter: 'B' }, [3]],
    [{ search: 'zzz', classFilter: '', sectionFilter: '' }, []],
  ];
  for (const [criteria, ids] of table) {
    assert.deepEqual(rows.filter(studentFilter(criteria)).map((r) => r.id), ids, JSON.stringify(criteria));
  }
});

test('filter options: classes 10, 8, 9 and no option for a missing section', () => {
  const { classes, sections } = studentFilterOptions(rows);
  assert.deepEqual(classes, [
    { value: '10', label: 'Class 10' }, { value: '8', label: 'Class 8' }, { value: '9', label: 'Class 9' },
  ]);
  assert.deepEqual(sections.map((o) => o.label), ['Section A', 'Section B', 'Section a']);
});

test('the Class / Section cell shows the section only when there is one', () => {
  assert.equal(classSectionText(rows[0]), '10 - A');
  assert.equal(classSectionText(rows[1]), '8');
  assert.equal(classSectionText({ class: '8', section: '' }), '8');
});

test('the form is trimmed, empty optional fields become null, required fields are refused', () => {
  const full = {
    fullName: '  Asha  ', studentClass: ' 08 ', section: ' A ', rollNumber: ' 12 ', gender: 'Female',
    dob: '2012-01-31', guardianName: ' Ram ', guardianPhone: ' 9800000000 ', address: ' Ktm ',
  };
  assert.deepEqual(studentValues(full).values, ['Asha', '08', 'A', '12', 'Female', '2012-01-31', 'Ram', '9800000000', 'Ktm']);
  assert.deepEqual(
    studentValues({ fullName: 'Asha', studentClass: '8', section: '  ', rollNumber: '', gender: '', dob: '' }).values,
    ['Asha', '8', null, null, null, null, null, null, null],
  );
  for (const form of [{ fullName: '   ', studentClass: '8' }, { fullName: 'Asha', studentClass: ' ' }, {}]) {
    assert.deepEqual(studentValues(form), { error: 'Full Name and Class are required fields.' });
  }
});
