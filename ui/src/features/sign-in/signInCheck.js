// Who is signing in: the school by its code, then its administrator (the `schools` row holds the
// user name and password hash) or one of its staff users. Passwords are tested only by the
// native `verify_password`; nothing here keeps, logs or shows them.

import { verifyPassword } from '../../native/commands.js';
import { schoolByCode, staffUserByName } from './queries.js';

export const signInTexts = Object.freeze({
  missingFields: 'Please fill in all fields.',
  unknownCode: 'School Code is incorrect. Please check again.',
  wrongAdmin: 'School Code or Username is incorrect. Please check again.',
  unknownStaff: 'Staff username not found for this school. Ask Principal to create your account.',
  disabledStaff: 'This staff account is disabled. Contact the Principal.',
  wrongPassword: 'Incorrect password. Please try again.',
  failed: 'Something went wrong during login. Please try again.',
});

/**
 * @typedef {object} SignInForm
 * @property {'admin'|'staff'} mode
 * @property {string} code the school code, trimmed
 * @property {string} username trimmed
 * @property {string} password as typed
 */

/**
 * What the sign-in form holds: the mode ("admin" unless it says "staff"), the code and user name
 * without surrounding blanks, and the password as typed.
 * @param {{mode?: string, code?: string, username?: string, password?: string}} raw
 * @returns {SignInForm}
 */
export function readSignInForm({ mode, code, username, password }) {
  return {
    mode: mode === 'staff' ? 'staff' : 'admin',
    code: String(code ?? '').trim(),
    username: String(username ?? '').trim(),
    password: String(password ?? ''),
  };
}

/** Whether the stored hash matches the password. Rejects with the native error (a malformed hash). */
async function passwordMatches(password, hash) {
  return (await verifyPassword({ password, hash: String(hash ?? '') })) === true;
}

/**
 * Checks the form against the database, in order: code, user, account status (before the
 * password, so a disabled account says so whatever was typed), password.
 * Answers `{refusal}` with the text to show when a check fails, or `{school, staffUser}` (the
 * staff user null for the administrator) when all pass. Rejects when the database or the
 * password command fails.
 * @param {SignInForm} form
 * @returns {Promise<{refusal: string} | {school: object, staffUser: object|null}>}
 */
export async function checkSignIn(form) {
  if (!form.code || !form.username || !form.password) return { refusal: signInTexts.missingFields };
  const school = await schoolByCode(form.code);
  if (!school) return { refusal: signInTexts.unknownCode };

  if (form.mode === 'admin') {
    if (school.username !== form.username) return { refusal: signInTexts.wrongAdmin };
    if (!(await passwordMatches(form.password, school.password_hash))) return { refusal: signInTexts.wrongPassword };
    return { school, staffUser: null };
  }

  const staffUser = await staffUserByName(school.id, form.username);
  if (!staffUser) return { refusal: signInTexts.unknownStaff };
  if (staffUser.status !== 'active') return { refusal: signInTexts.disabledStaff };
  if (!(await passwordMatches(form.password, staffUser.password_hash))) return { refusal: signInTexts.wrongPassword };
  return { school, staffUser };
}
