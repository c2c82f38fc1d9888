// The students register's SQL. Every write names the signed-in school, so an id forged in the
// page for another school's row changes nothing.
import { executeStatement, schoolRows, selectFirst, updateExisting } from '../../native/database.js';

/** The school's students by class, section (missing first) and name. */
export const loadStudents = schoolRows('SELECT * FROM students WHERE school_id = ? ORDER BY class, section, full_name');

/** One of the school's students, or null when the school has none with that id. */
export async function oneStudent(schoolId, id) {
  return selectFirst('SELECT * FROM students WHERE id = ? AND school_id = ?', [id, schoolId]);
}

/** values: full name, class, section, roll number, gender, date of birth, guardian name, guardian phone, address. */
export async function addStudent(schoolId, values) {
  return executeStatement(
    'INSERT INTO students (school_id, full_name, class, section, roll_number, gender, date_of_birth, guardian_name, guardian_phone, address) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
    [schoolId, ...values],
  );
}

/** @returns {Promise<boolean>} whether the student was still there to change (see `updateExisting`) */
export function editStudent(schoolId, id, values) {
  return updateExisting(
    'UPDATE students SET full_name = ?, class = ?, section = ?, roll_number = ?, gender = ?, date_of_birth = ?, guardian_name = ?, guardian_phone = ?, address = ? WHERE id = ? AND school_id = ?',
    [...values, id, schoolId],
  );
}

export async function removeStudent(schoolId, id) {
  return executeStatement('DELETE FROM students WHERE id = ? AND school_id = ?', [id, schoolId]);
}
