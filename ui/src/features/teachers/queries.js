// The faculty register's SQL. Every write names the signed-in school. Deleting a teacher who still
// has class assignments fails on the foreign key; the page shows the database's text.
import { getDatabase, updateExisting } from '../../native/database.js';

export async function loadTeachers(schoolId) {
  const db = await getDatabase();
  return db.select('SELECT * FROM teachers WHERE school_id = ? ORDER BY full_name', [schoolId]);
}

/** One of the school's teachers, or null when the school has none with that id. */
export async function oneTeacher(schoolId, id) {
  const db = await getDatabase();
  const rows = await db.select('SELECT * FROM teachers WHERE id = ? AND school_id = ?', [id, schoolId]);
  return rows[0] ?? null;
}

/** values: full name, subject, phone, e-mail, gender, qualification, address. */
export async function addTeacher(schoolId, values) {
  const db = await getDatabase();
  return db.execute(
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
  const db = await getDatabase();
  return db.execute('DELETE FROM teachers WHERE id = ? AND school_id = ?', [id, schoolId]);
}
