// The faculty register's rules: the search over name and subject, the subject filter and its
// options, and the form's values as stored.

import { choiceOrNull, distinctSorted, rowMatchesSearch, optionalText, passesFilter, requiredText, searchKey } from '../../app/registerRules.js';

export const requiredMessage = 'Full Name is a required field.';

const searchColumns = ['full_name', 'subject'];

/**
 * The test a row must pass: the search (name or subject, case ignored) and the exact subject filter.
 * @param {{search: string, subjectFilter: string}} criteria
 * @returns {(row: object) => boolean}
 */
export function teacherFilter({ search, subjectFilter }) {
  const key = searchKey(search);
  return (row) => rowMatchesSearch(key, row, searchColumns) && passesFilter(subjectFilter, row.subject);
}

/** The options after "ALL SUBJECTS": value and label are the subject itself, in code-unit order. */
export function subjectOptions(rows) {
  return distinctSorted(rows, 'subject').map((value) => ({ value, label: value }));
}

/**
 * The form (values by field id) as stored, in the order of the add and edit statements (full name, subject, phone,
 * e-mail, gender, qualification, address), or the refusal text when the full name is empty. The
 * e-mail is free text and is not checked.
 * @returns {{values: Array<string|null>} | {error: string}}
 */
export function teacherValues(form) {
  const fullName = requiredText(form.teacherFullName);
  if (fullName === '') return { error: requiredMessage };
  return {
    values: [
      fullName,
      optionalText(form.teacherSubject),
      optionalText(form.teacherPhone),
      optionalText(form.teacherEmail),
      choiceOrNull(form.teacherGender),
      optionalText(form.teacherQualification),
      optionalText(form.teacherAddress),
    ],
  };
}
