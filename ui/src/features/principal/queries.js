// The console's SQL: staff sign-in accounts and teacher-class assignments. Every statement is
// limited to the signed-in school, so an id forged in the page for another school changes nothing.
import { executeStatement, schoolRows, updateExisting } from '../../native/database.js';
import { newRowId } from '../../native/rowIds.js';

export const loadStaff = schoolRows('SELECT * FROM staff_users WHERE school_id = ? ORDER BY role, full_name');

export async function removeStaff(schoolId, id) {
  return executeStatement('DELETE FROM staff_users WHERE id = ? AND school_id = ?', [id, schoolId]);
}

/**
 * Saves an existing account; the password hash changes only when a new one is given.
 * @param {{fullName: string, username: string, role: string, permissions: string|null, status: string}} account
 * @param {string|null} hash
 * @returns {Promise<boolean>} whether the account was still there to change (see `updateExisting`)
 */
export function editStaff(schoolId, id, account, hash) {
  const { fullName, username, role, permissions, status } = account;
  if (hash !== null) {
    return updateExisting(
      'UPDATE staff_users SET full_name=?, username=?, role=?, password_hash=?, permissions_json=?, status=? WHERE id=? AND school_id=?',
      [fullName, username, role, hash, permissions, status, id, schoolId],
    );
  }
  return updateExisting(
    'UPDATE staff_users SET full_name=?, username=?, role=?, permissions_json=?, status=? WHERE id=? AND school_id=?',
    [fullName, username, role, permissions, status, id, schoolId],
  );
}

export async function addStaff(schoolId, account, hash) {
  const { fullName, username, role, permissions, status } = account;
  return executeStatement(
    `INSERT INTO staff_users (id, school_id, username, password_hash, role, full_name, permissions_json, status)
     VALUES (${newRowId('staff_users')}, ?, ?, ?, ?, ?, ?, ?)`,
    [schoolId, username, hash, role, fullName, permissions, status],
  );
}

export const activeTeachers = schoolRows("SELECT id, full_name, subject FROM teachers WHERE school_id=? AND status='active' ORDER BY full_name");

export const loadAssignments = schoolRows(
  'SELECT a.*, t.full_name as teacher_name FROM teacher_class_assignments a JOIN teachers t ON t.id = a.teacher_id WHERE a.school_id=? ORDER BY a.class_label, t.full_name',
);

export async function removeAssignment(schoolId, id) {
  return executeStatement('DELETE FROM teacher_class_assignments WHERE id=? AND school_id=?', [id, schoolId]);
}

/**
 * Stores an assignment only when the teacher is one of the school's, so a forged or stale teacher
 * id stores nothing. values: teacher id, class, section, subject.
 * @returns {Promise<number>} rows stored: 0 when the school has no teacher with that id
 */
export async function addAssignment(schoolId, [teacherId, classLabel, section, subject]) {
  const result = await executeStatement(
    `INSERT INTO teacher_class_assignments (id, school_id, teacher_id, class_label, section, subject)
     SELECT ${newRowId('teacher_class_assignments')}, t.school_id, t.id, ?, ?, ? FROM teachers t WHERE t.id = ? AND t.school_id = ?`,
    [classLabel, section, subject, teacherId, schoolId],
  );
  return result.rowsAffected;
}
