// The students register's rules: which rows a search and the filters let through, the filter
// options, the Class / Section cell and the form's values as stored.

import { choiceOrNull, distinctSorted, rowMatchesSearch, optionalText, passesFilter, requiredText, searchKey } from '../../app/registerRules.js';

export const requiredMessage = 'Full Name and Class are required fields.';

const searchColumns = ['full_name', 'roll_number'];

/**
 * The test a row must pass: the search (name or roll number, case ignored) and the exact class and
 * section filters. Built once per keystroke, then applied to every row.
 * @param {{search: string, classFilter: string, sectionFilter: string}} criteria
 * @returns {(row: object) => boolean}
 */
export function studentFilter({ search, classFilter, sectionFilter }) {
  const key = searchKey(search);
  return (row) =>
    rowMatchesSearch(key, row, searchColumns) &&
    passesFilter(classFilter, row.class) &&
    passesFilter(sectionFilter, row.section);
}

/** The options after "ALL CLASSES" and "ALL SECTIONS": {value, label}, in code-unit order. */
export function studentFilterOptions(rows) {
  return {
    classes: distinctSorted(rows, 'class').map((value) => ({ value, label: `Class ${value}` })),
    sections: distinctSorted(rows, 'section').map((value) => ({ value, label: `Section ${value}` })),
  };
}

/** The Class / Section cell: the class, then " - " and the section when there is one. */
export function classSectionText(row) {
  const section = row.section ?? '';
  return section === '' ? String(row.class ?? '') : `${row.class ?? ''} - ${section}`;
}

/**
 * The form as stored, in the order of the add and edit statements (full name, class, section, roll
 * number, gender, date of birth, guardian name, guardian phone, address), or the refusal text when
 * a required field is empty after trimming.
 * @returns {{values: Array<string|null>} | {error: string}}
 */
export function studentValues(form) {
  const fullName = requiredText(form.fullName);
  const studentClass = requiredText(form.studentClass);
  if (fullName === '' || studentClass === '') return { error: requiredMessage };
  return {
    values: [
      fullName,
      studentClass,
      optionalText(form.section),
      optionalText(form.rollNumber),
      choiceOrNull(form.gender),
      choiceOrNull(form.dob),
      optionalText(form.guardianName),
      optionalText(form.guardianPhone),
      optionalText(form.address),
    ],
  };
}
