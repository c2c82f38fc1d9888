// The faculty register's SQL. Every write names the signed-in school. Deleting a teacher who still
// has class assignments fails on the foreign key; the page shows the database's text.
import { executeStatement, schoolRows, selectFirst, updateExisting } from '../../native/database.js';

export const loadTeachers = schoolRows('SELECT * FROM teachers WHERE school_id = ? ORDER BY full_name');

/** One of the school's teachers, or null when the school has none with that id. */
export async function oneTeacher(schoolId, id) {
  return selectFirst('SELECT * FROM teachers WHERE id = ? AND school_id = ?', [id, schoolId]);
}

/** values: full name, subject, phone, e-mail, gender, qualification, address. */
export async function addTeacher(schoolId, values) {
  return executeStatement(
    'INSERT INTO teachers (school_id, full_name, subject, phone, email, gender, qualification, address) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
    [schoolId, ...values],
  );
}

/** @returns {Promise<boolean>} whether the teacher was still there to change (see `updateExisting`) */
export function editTeacher(schoolId, id, values) {
  return updateExisting(
    'UPDATE teachers SET full_name = ?, subject = ?, phone = ?, email = ?, gender = ?, qualification = ?, address = ? WHERE id = ? AND school_id = ?',
    [...values, id, schoolId],
  );
}

export async function removeTeacher(schoolId, id) {
  return executeStatement('DELETE FROM teachers WHERE id = ? AND school_id = ?', [id, schoolId]);
}
