// The faculty register: a configuration of the shared register (app/register.js).
import {
  genderOptions, orDash, registerIds, registerRoute, registerTexts, statusPill,
} from '../../app/register.js';
import { subjectOptions, teacherFilter, teacherValues } from './model.js';
import { teacherQueries, teacherTable } from './queries.js';
import { facultyList } from './state.js';

export const facultyRegister = {
  page: 'teachers',
  list: facultyList,
  ids: registerIds('teacher', 'Teacher'),
  texts: registerTexts('teacher', {
    caption: 'FACULTY_REGISTRY',
    heading: 'Expert_Nodes',
    line: 'Manage teacher records — add, edit, search, and organize by subject.',
    searchPlaceholder: 'Search by name or subject...',
  }),
  filters: [{ id: 'subjectFilter', allLabel: 'ALL SUBJECTS', options: subjectOptions }],
  passes: (search, [subjectFilter]) => teacherFilter({ search, subjectFilter }),
  fields: [
    [{ label: 'FULL NAME *', id: 'teacherFullName', kind: 'text', placeholder: 'Teacher full name', column: 'full_name' }],
    [
      { label: 'SUBJECT', id: 'teacherSubject', kind: 'text', placeholder: 'e.g. Mathematics', column: 'subject' },
      { label: 'PHONE', id: 'teacherPhone', kind: 'text', placeholder: '98XXXXXXXX', column: 'phone' },
      { label: 'EMAIL', id: 'teacherEmail', kind: 'text', placeholder: 'teacher@school.edu', column: 'email' },
    ],
    [
      { label: 'GENDER', id: 'teacherGender', kind: 'select', options: genderOptions, column: 'gender' },
      { label: 'QUALIFICATION', id: 'teacherQualification', kind: 'text', placeholder: 'e.g. B.Ed, M.Sc.', column: 'qualification' },
    ],
    [{ label: 'ADDRESS', id: 'teacherAddress', kind: 'text', placeholder: 'Home address', column: 'address' }],
  ],
  values: teacherValues,
  headers: ['Name', 'Subject', 'Phone', 'Email', 'Status', 'Actions'],
  rowKind: 'teacher',
  cells: (row) => [row.full_name, orDash(row.subject), orDash(row.phone), orDash(row.email), statusPill(row.status)],
  queries: teacherQueries,
  orderColumns: teacherTable.orderColumns,
};

export const { load, template, attach } = registerRoute(facultyRegister);
/** The page's markup for the user's module list. */
export const facultyPage = (modules) => template(null, { modules });
/** Wires the drawn page with the data `load` answered. */
export const attachFaculty = (ctx, data) => attach(null, data, ctx);
