// The signed-in state of the page. It lives in page memory only: a reload signs out.
//
// Identity (which school, which user, which modules) changes only through `beginSession` and
// `endSession`, and each change raises the session epoch. Work that runs across an await for a
// school (branding, the steps after sign-in, page loads that write) captures the epoch first and
// stops when it has changed, so a late answer never lands in the next user's session.

import { allModules, effectiveModules, roleLabel } from './modules.js';

/**
 * @typedef {object} Session
 * @property {number} schoolId the signed-in school's id; 0 when signed out
 * @property {string} schoolName
 * @property {object|null} school the signed-in school's `schools` row
 * @property {'school_admin'|'staff'} kind
 * @property {object|null} staffUser the signed-in `staff_users` row; null for the school administrator
 * @property {string[]} modules the module ids the user may open; never empty
 * @property {string|null} logoDataUrl the school's logo, cached by branding and the settings page
 * @property {object[]} studentList kept by the students page
 * @property {object[]} facultyList kept by the faculty page
 */

/** The identity fields of a session with no one signed in. */
function signedOutIdentity() {
  return {
    schoolId: 0,
    schoolName: '',
    school: null,
    kind: 'school_admin',
    staffUser: null,
    modules: allModules(),
    logoDataUrl: null,
  };
}

/** @type {Session} the page's one session */
export const session = { ...signedOutIdentity(), studentList: [], facultyList: [] };

let epoch = 0;

/** The current session epoch; it changes at every sign-in and sign-out. */
export function currentEpoch() {
  return epoch;
}

/** Whether no sign-in or sign-out happened since `captured` was taken with `currentEpoch`. */
export function isCurrentEpoch(captured) {
  return captured === epoch;
}

/** Whether a school is signed in. */
export function isSignedIn() {
  return session.schoolId !== 0;
}

/**
 * Signs a school in, all fields at once: its administrator when `staffUser` is null, otherwise
 * that staff user with the modules their grants or role give. Throws (changing nothing) when the
 * school row has no id.
 * @param {object} school the school's `schools` row
 * @param {object|null} [staffUser] the staff user's `staff_users` row
 * @returns {number} the new session epoch
 */
export function beginSession(school, staffUser = null) {
  const schoolId = Number(school?.id);
  if (!Number.isInteger(schoolId) || schoolId === 0) throw new TypeError('beginSession needs a school row with its id');
  Object.assign(session, {
    schoolId,
    schoolName: String(school.school_name ?? ''),
    school,
    kind: staffUser ? 'staff' : 'school_admin',
    staffUser: staffUser ?? null,
    modules: staffUser ? effectiveModules(staffUser) : allModules(),
    logoDataUrl: null,
  });
  return ++epoch;
}

/**
 * Puts the identity fields back to their signed-out values and raises the epoch. The page lists
 * (`studentList`, `facultyList`) stay: their pages replace them on their next load. Signing out
 * as a whole (sync timers, passphrase, accent) is `resetSession` of the navigation module.
 */
export function endSession() {
  Object.assign(session, signedOutIdentity());
  epoch++;
}

/**
 * The user as the pages name them: "School Admin", or for staff the role's label, " · " and the
 * staff user's full name.
 */
export function sessionLabel() {
  const staff = session.staffUser;
  if (session.kind !== 'staff' || !staff) return 'School Admin';
  return `${roleLabel(staff.role) ?? ''} · ${staff.full_name ?? ''}`;
}

/** The name pages greet the user with: the staff user's full name, else the school's name. */
export function displayName() {
  return session.staffUser?.full_name || session.schoolName;
}
