// The faculty register's table: its rows by name. Deleting a teacher who still has class
// assignments fails on the foreign key; the page shows the database's text.
import { schoolRecords } from '../../native/schoolRecords.js';

export const teacherTable = {
  table: 'teachers',
  // The values' order (model.js's teacherValues).
  columns: ['full_name', 'subject', 'phone', 'email', 'gender', 'qualification', 'address'],
  orderColumns: ['full_name'],
};

export const teacherQueries = schoolRecords(teacherTable);

/** The school's rows in the list's order. */
export const loadTeachers = teacherQueries.load;
