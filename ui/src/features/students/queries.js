// The students register's table: its rows by class, section (missing first) and name.
import { schoolRecords } from '../../native/schoolRecords.js';

export const studentTable = {
  table: 'students',
  // The values' order (model.js's studentValues).
  columns: ['full_name', 'class', 'section', 'roll_number', 'gender', 'date_of_birth', 'guardian_name', 'guardian_phone', 'address'],
  orderColumns: ['class', 'section', 'full_name'],
};

export const studentQueries = schoolRecords(studentTable);

/** The school's rows in the list's order. */
export const loadStudents = studentQueries.load;
