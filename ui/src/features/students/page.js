// The students register: a configuration of the shared register (app/register.js).
import {
  genderOptions, orDash, registerIds, registerRoute, registerTexts, statusPill,
} from '../../app/register.js';
import { classSectionText, studentFilter, studentFilterOptions, studentValues } from './model.js';
import { studentQueries, studentTable } from './queries.js';
import { studentList } from './state.js';

export const studentsRegister = {
  page: 'students',
  list: studentList,
  ids: registerIds('student'),
  texts: registerTexts('student', {
    caption: 'STUDENT_REGISTRY',
    heading: 'Neural_Cohort',
    line: 'Manage student records — add, edit, search, and organize by class and section.',
    searchPlaceholder: 'Search by name or roll number...',
  }),
  filters: [
    { id: 'classFilter', allLabel: 'ALL CLASSES', options: (rows) => studentFilterOptions(rows).classes },
    { id: 'sectionFilter', allLabel: 'ALL SECTIONS', options: (rows) => studentFilterOptions(rows).sections },
  ],
  passes: (search, [classFilter, sectionFilter]) => studentFilter({ search, classFilter, sectionFilter }),
  fields: [
    [{ label: 'FULL NAME *', id: 'fullName', kind: 'text', placeholder: 'Student full name', column: 'full_name' }],
    [
      { label: 'CLASS *', id: 'studentClass', kind: 'text', placeholder: 'e.g. 8', column: 'class' },
      { label: 'SECTION', id: 'section', kind: 'text', placeholder: 'e.g. A', column: 'section' },
      { label: 'ROLL NO.', id: 'rollNumber', kind: 'text', placeholder: 'e.g. 12', column: 'roll_number' },
    ],
    [
      { label: 'GENDER', id: 'gender', kind: 'select', options: genderOptions, column: 'gender' },
      { label: 'DATE OF BIRTH', id: 'dob', kind: 'date', column: 'date_of_birth' },
    ],
    [
      { label: 'GUARDIAN NAME', id: 'guardianName', kind: 'text', placeholder: 'Parent/Guardian name', column: 'guardian_name' },
      { label: 'GUARDIAN PHONE', id: 'guardianPhone', kind: 'text', placeholder: '98XXXXXXXX', column: 'guardian_phone' },
    ],
    [{ label: 'ADDRESS', id: 'address', kind: 'text', placeholder: 'Home address', column: 'address' }],
  ],
  values: (form) => studentValues(form),
  headers: ['Name', 'Class / Section', 'Roll No.', 'Guardian Phone', 'Status', 'Actions'],
  rowKind: 'student',
  cells: (row) => [row.full_name, classSectionText(row), orDash(row.roll_number), orDash(row.guardian_phone), statusPill(row.status)],
  queries: studentQueries,
  orderColumns: studentTable.orderColumns,
};

export const { load, template, attach } = registerRoute(studentsRegister);
/** The page's markup for the user's module list. */
export const studentsPage = (modules) => template(null, { modules });
/** Wires the drawn page with the data `load` answered. */
export const attachStudents = (ctx, data) => attach(null, data, ctx);
