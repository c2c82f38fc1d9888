// Registering a school: the checks on what the administrator typed, the password hash, and the
// one `schools` row with a freshly drawn school code. Registration signs nobody in and creates
// nothing else: settings and sync records are made on first use.

import { hashPassword } from '../../native/commands.js';
import { getDatabase } from '../../native/database.js';
import { errorText } from '../../native/errorText.js';
import { countSchoolsWithEmail, countSchoolsWithPhone, insertSchoolRow } from './queries.js';

export const registrationTexts = Object.freeze({
  missingFields: 'Please fill in all required fields.',
  passwordMismatch: 'Password and Confirm Password do not match.',
  emailTaken: 'This email is already registered.',
  phoneTaken: 'This phone number is already registered.',
  usernameTaken: 'This username is already taken. Please try another username.',
  detailsPrefix: 'ERROR DETAILS: ',
});

/**
 * How many codes one registration draws before it gives up. Codes are random among 9,000, so a
 * computer holding many schools can draw taken ones; never retrying forever keeps the page
 * responsive when (nearly) all are taken.
 */
export const maxCodeDraws = 20;

/**
 * A school code: "TESSARY-" and a whole number from 1000 to 9999.
 * @param {() => number} [random] uniform in [0, 1)
 */
export function generateSchoolCode(random = Math.random) {
  return `TESSARY-${1000 + Math.floor(random() * 9000)}`;
}

/**
 * @typedef {object} RegistrationForm
 * @property {string} schoolName
 * @property {string} phone
 * @property {string} email
 * @property {string} username
 * @property {string} password
 * @property {string} confirmPassword
 */

/**
 * The form's values: name, phone, e-mail and user name without surrounding blanks, the passwords
 * as typed.
 * @returns {RegistrationForm}
 */
export function readRegistrationForm(raw) {
  const trimmed = (value) => String(value ?? '').trim();
  const asTyped = (value) => String(value ?? '');
  return {
    schoolName: trimmed(raw.schoolName),
    phone: trimmed(raw.phone),
    email: trimmed(raw.email),
    username: trimmed(raw.username),
    password: asTyped(raw.password),
    confirmPassword: asTyped(raw.confirmPassword),
  };
}

/** The text to show for a form that is not complete or whose passwords differ, else null. */
export function registrationFormProblem(form) {
  const values = [form.schoolName, form.phone, form.email, form.username, form.password, form.confirmPassword];
  if (values.some((value) => value === '')) return registrationTexts.missingFields;
  if (form.password !== form.confirmPassword) return registrationTexts.passwordMismatch;
  return null;
}

/** Whether the failure is the uniqueness of the named `schools` column. */
function isUniqueFailure(error, column) {
  return errorText(error).includes(`UNIQUE constraint failed: schools.${column}`);
}

/**
 * Inserts the school row, drawing a new code whenever the drawn one is taken, at most
 * `maxCodeDraws` times. Answers the code stored. Rejects with the database's error for any
 * other failure, and with the last clash when every draw was taken; nothing is stored then.
 * @param {{execute: (query: string, values: unknown[]) => Promise<unknown>}} db
 * @param {RegistrationForm} form
 * @param {string} passwordHash
 * @param {() => string} [drawCode]
 * @returns {Promise<string>}
 */
export async function insertSchool(db, form, passwordHash, drawCode = generateSchoolCode) {
  let lastClash;
  for (let draw = 0; draw < maxCodeDraws; draw += 1) {
    const code = drawCode();
    try {
      await insertSchoolRow(db, form, code, passwordHash);
      return code;
    } catch (error) {
      if (!isUniqueFailure(error, 'school_code')) throw error;
      lastClash = error;
    }
  }
  throw lastClash;
}

/** The text shown when a registration fails after its form checks. */
export function registrationFailureText(error) {
  if (isUniqueFailure(error, 'username')) return registrationTexts.usernameTaken;
  const json = JSON.stringify(error instanceof Error ? error.message : error);
  return registrationTexts.detailsPrefix + (json ?? String(error));
}

/**
 * Registers the school: e-mail and phone must be new (e-mail compared without blanks and case,
 * phone without blanks), the password is hashed once natively, and the row is stored with a
 * fresh code. Answers `{refusal}` with the text to show, or `{code}` when the school is stored.
 * Rejects when the database or the hash command fails.
 * @param {RegistrationForm} form
 * @returns {Promise<{refusal: string} | {code: string}>}
 */
export async function registerSchool(form) {
  const problem = registrationFormProblem(form);
  if (problem) return { refusal: problem };
  const db = await getDatabase();
  if ((await countSchoolsWithEmail(db, form.email)) > 0) return { refusal: registrationTexts.emailTaken };
  if ((await countSchoolsWithPhone(db, form.phone)) > 0) return { refusal: registrationTexts.phoneTaken };
  const passwordHash = await hashPassword({ password: form.password });
  return { code: await insertSchool(db, form, passwordHash) };
}

/** The success text that shows the new school's code. */
export function registeredText(code) {
  return (
    `Your School Code: ${code}\n\n` +
    'Save this School Code — it is permanent and never changes. Use the same username and password forever.'
  );
}
