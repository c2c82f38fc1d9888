// The principal's console rules: how module grants are stored and shown, which boxes a role ticks,
// the staff form's refusals and failure texts, and the assignment form's values.

import { optionalText, requiredText } from '../../app/registerRules.js';
import { errorJson } from '../../native/errorText.js';

export const staffTexts = Object.freeze({
  required: 'Full name and username are required.',
  passwordRequired: 'Password is required for new staff.',
  duplicateUsername: 'That username already exists for this school.',
  assignmentRequired: 'Teacher and class are required.',
  teacherNotFound: 'That teacher is not on this school\'s faculty any more, so nothing was assigned. The list is shown again.',
  staffGone: 'This staff account no longer exists (it was deleted elsewhere), so nothing was saved. The list is shown again.',
});

/**
 * `permissions_json` for the ticked module ids (given in grid order): null when none is ticked,
 * which means the role's defaults apply; otherwise the compact JSON array with "dashboard" first.
 * @param {string[]} ticked
 * @returns {string|null}
 */
export function grantsToStore(ticked) {
  if (ticked.length === 0) return null;
  const grants = ticked.includes('dashboard') ? [...ticked] : ['dashboard', ...ticked];
  return JSON.stringify(grants);
}

/**
 * The Access column: "role defaults", or the number of entries of a non-empty stored JSON array
 * followed by " modules" (entries counted as stored, known to the registry or not).
 */
export function accessText(permissionsJson) {
  if (typeof permissionsJson === 'string' && permissionsJson.trim() !== '') {
    try {
      const parsed = JSON.parse(permissionsJson);
      if (Array.isArray(parsed) && parsed.length > 0) return `${parsed.length} modules`;
    } catch {
      // not JSON: the role's defaults apply
    }
  }
  return 'role defaults';
}

/**
 * The boxes a role change ticks on a new account: the role's default modules, or none for a role
 * without an entry. `defaults` is the read-only Map of the registry, so "toString" finds nothing.
 * @param {string} role
 * @param {Map<string, readonly string[]>} defaults
 * @returns {string[]}
 */
export function roleTicks(role, defaults) {
  return defaults.has(role) ? [...defaults.get(role)] : [];
}

/**
 * The staff form as stored, or the refusal text. The password is taken as typed: leading and
 * trailing spaces are part of it.
 * @param {{staffId: string, fullName: string, username: string, password: string}} form
 * @returns {{fullName: string, username: string, isNew: boolean} | {error: string}}
 */
export function staffFormCheck(form) {
  const fullName = requiredText(form.fullName);
  const username = requiredText(form.username);
  const isNew = String(form.staffId ?? '') === '';
  if (fullName === '' || username === '') return { error: staffTexts.required };
  if (isNew && String(form.password ?? '') === '') return { error: staffTexts.passwordRequired };
  return { fullName, username, isNew };
}

/** The message for a failed hash or statement of the staff form. */
export function staffFailureMessage(error) {
  const json = errorJson(error);
  return json.includes('UNIQUE') ? staffTexts.duplicateUsername : `ERROR: ${json}`;
}

/** The status pill: class `live` for an active account, `demo` otherwise, text in capitals. */
export function staffStatusPill(status) {
  const text = String(status ?? '');
  return { modifier: text === 'active' ? 'live' : 'demo', text: text.toUpperCase() };
}

/** A teacher option's label: the full name, then " · " and the subject when there is one. */
export function teacherOptionLabel(teacher) {
  const subject = teacher.subject ?? '';
  return subject === '' ? String(teacher.full_name ?? '') : `${teacher.full_name ?? ''} · ${subject}`;
}

/**
 * The assignment form as stored (teacher id, class, section, subject) or the refusal text. The
 * teacher id is the select's value as a whole number; empty or anything else counts as no choice.
 * @returns {{values: [number, string, string|null, string|null]} | {error: string}}
 */
export function assignmentValues(form) {
  const teacherId = Number(form.teacherId || 0);
  const classLabel = requiredText(form.classLabel);
  if (!Number.isSafeInteger(teacherId) || teacherId <= 0 || classLabel === '') return { error: staffTexts.assignmentRequired };
  return { values: [teacherId, classLabel, optionalText(form.section), optionalText(form.subject)] };
}
