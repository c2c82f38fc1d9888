// The sign-in page's SQL: the school by its code and one of its staff users by name.

import { selectRows } from '../../native/database.js';

/** The school with this code, or undefined. Rejects when the database fails. */
export async function schoolByCode(code) {
  const [school] = await selectRows('SELECT * FROM schools WHERE school_code = ?', [code]);
  return school;
}

/** The school's staff user with this user name, or undefined. Rejects when the database fails. */
export async function staffUserByName(schoolId, username) {
  const [staffUser] = await selectRows('SELECT * FROM staff_users WHERE school_id = ? AND username = ?', [schoolId, username]);
  return staffUser;
}
