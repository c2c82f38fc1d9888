// The registration page's SQL: whether an e-mail or phone is already registered, and the school's
// row. Each runs on the database the caller holds, so the code draws of one registration (and a
// test's stand-in database) share it.

async function countOf(db, query, value) {
  const [row] = await db.select(query, [value]);
  return Number(row?.c ?? 0);
}

/** How many schools have this e-mail, compared without blanks and case. Rejects when the database fails. */
export function countSchoolsWithEmail(db, email) {
  return countOf(db, 'SELECT COUNT(*) as c FROM schools WHERE lower(trim(email)) = lower(trim(?))', email);
}

/** How many schools have this phone, compared without blanks. Rejects when the database fails. */
export function countSchoolsWithPhone(db, phone) {
  return countOf(db, 'SELECT COUNT(*) as c FROM schools WHERE trim(phone) = trim(?)', phone);
}

/**
 * Stores the school's row with the code given. Rejects with the database's error, such as a
 * UNIQUE constraint on the code or the user name.
 * @param {{schoolName: string, phone: string, email: string, username: string}} form
 */
export function insertSchoolRow(db, form, code, passwordHash) {
  return db.execute(
    'INSERT INTO schools (school_name, school_code, phone, email, username, password_hash) VALUES (?, ?, ?, ?, ?, ?)',
    [form.schoolName, code, form.phone, form.email, form.username, passwordHash],
  );
}
