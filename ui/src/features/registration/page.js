// The registration page (route `register_school`): creates a school from its administrator's
// input and shows the school code it will sign in with from now on.

import { leavingSubmission } from '../../app/busy.js';
import { showMessage } from '../../app/dialog.js';
import { byId, html, on } from '../../app/dom.js';
import { openRoute } from '../../app/router.js';
import { readRegistrationForm, registerSchool, registeredText, registrationFailureText } from './schoolRegistration.js';
import { fieldGroup } from '../../app/fields.js';
import { signedOutFieldLook, signedOutFrame } from '../../app/signedOutFrame.js';
import { rememberSchoolCode } from '../../app/schoolCodeMemory.js';

const registrationFields = [
  { id: 'regSchoolName', label: 'SCHOOL NAME', kind: 'text' },
  { id: 'regPhone', label: 'PHONE', kind: 'text' },
  { id: 'regEmail', label: 'EMAIL', kind: 'text' },
  { id: 'regUsername', label: 'ADMIN USERNAME', kind: 'text', autocomplete: 'off' },
  { id: 'regPassword', label: 'PASSWORD', kind: 'password' },
  { id: 'regConfirmPassword', label: 'CONFIRM PASSWORD', kind: 'password' },
];

/** Markup of the registration page. */
export function registerSchoolPage() {
  return signedOutFrame(html`      <div class="label-caps register-caption">REGISTER A SCHOOL</div>
      <form id="registerSchoolForm" autocomplete="off" novalidate>
        ${registrationFields.map((field) => fieldGroup(field, signedOutFieldLook))}
        <button type="submit" class="btn-primary">REGISTER SCHOOL</button>
      </form>
      <p class="tessary-footer-note"><a href="#" id="registerBackLink">BACK TO SIGN-IN</a></p>`);
}

// One registration at a time: a second submit would pass both duplicate checks before the first
// insert lands, and then report the first one's school as "already taken".
const register = leavingSubmission(
  () =>
    registerSchool(
      readRegistrationForm({
        schoolName: byId('regSchoolName')?.value,
        phone: byId('regPhone')?.value,
        email: byId('regEmail')?.value,
        username: byId('regUsername')?.value,
        password: byId('regPassword')?.value,
        confirmPassword: byId('regConfirmPassword')?.value,
      }),
    ),
  registrationFailureText,
);

/**
 * Registers the school the form describes. On success remembers and shows the new code and, once
 * that message is closed, opens the sign-in page with it; otherwise shows why and keeps the fields.
 * @param {HTMLFormElement} form
 * @returns {Promise<void>}
 */
export async function submitRegistration(form) {
  const registered = await register(form);
  if (registered === null) return;
  const { code } = registered;

  // The sign-in page comes back with the new code filled in.
  rememberSchoolCode(code);
  await showMessage(registeredText(code), 'success');
  openRoute('login');
}

/** Wires the registration page. */
export function attachRegisterSchool() {
  on('registerSchoolForm', 'submit', (event) => {
    event.preventDefault();
    void submitRegistration(event.currentTarget);
  });
  on('registerBackLink', 'click', (event) => {
    event.preventDefault();
    openRoute('login');
  });
}

export { attachRegisterSchool as attach };

/** The route's markup. */
export function template() {
  return registerSchoolPage();
}
