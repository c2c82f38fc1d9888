// The sign-in page's SQL: the school by its code and one of its staff users by name.

import { getDatabase } from '../../native/database.js';

/** The school with this code, or undefined. Rejects when the database fails. */
export async function schoolByCode(code) {
  const db = await getDatabase();
  const [school] = await db.select('SELECT * FROM schools WHERE school_code = ?', [code]);
  return school;
}

/** The school's staff user with this user name, or undefined. Rejects when the database fails. */
export async function staffUserByName(schoolId, username) {
  const db = await getDatabase();
  const [staffUser] = await db.select('SELECT * FROM staff_users WHERE school_id = ? AND username = ?', [schoolId, username]);
  return staffUser;
}
