// The sign-in page (route `login`), the program's first page: the school administrator or a staff
// user signs in with the school's code. After the checks pass the session begins at once, the
// dashboard opens, and the branding and the start of the signed-in period follow behind it.

import { applySchoolBranding } from '../../app/branding.js';
import { beginSession, isSignedIn } from '../../app/session.js';
import { leavingSubmission } from '../../app/busy.js';
import { byId, html, on } from '../../app/dom.js';
import { openRoute } from '../../app/router.js';
import { checkForUpdates } from '../../update/updateCheck.js';
import { afterLogin } from './afterLogin.js';
import { checkSignIn, readSignInForm, signInTexts } from './signInCheck.js';
import { fieldGroup } from '../../app/fields.js';
import { signedOutFieldLook, signedOutFrame } from '../../app/signedOutFrame.js';
import { rememberSchoolCode, rememberedSchoolCode } from '../../app/schoolCodeMemory.js';

const usernameLabels = new Map([
  ['admin', 'ADMIN USERNAME'],
  ['staff', 'STAFF USERNAME'],
]);

const signInFields = [
  {
    id: 'schoolCode',
    label: 'SCHOOL CODE',
    kind: 'text',
    placeholder: 'e.g. TESSARY-5849',
    autocomplete: 'off',
    note: "Your school's permanent code, given when the school was registered. It never changes.",
  },
  { id: 'username', label: 'ADMIN USERNAME', labelId: 'usernameLabel', kind: 'text', placeholder: 'Enter username', autocomplete: 'off' },
  { id: 'password', label: 'PASSWORD', kind: 'password', placeholder: '••••••••••••', labelRow: true },
];

/** Markup of the sign-in page. */
export function loginPage() {
  return signedOutFrame(html`      <div class="login-mode-tabs" role="tablist">
        <button type="button" class="login-mode-tab active" id="loginModeAdmin" data-mode="admin" role="tab" aria-selected="true">SCHOOL ADMIN</button>
        <button type="button" class="login-mode-tab" id="loginModeStaff" data-mode="staff" role="tab" aria-selected="false">STAFF</button>
      </div>
      <form id="loginForm" autocomplete="off" novalidate>
        <input type="hidden" id="loginMode" value="admin">
        ${signInFields.map((field) => fieldGroup(field, signedOutFieldLook))}
        <button type="submit" class="btn-primary">LOGIN</button>
      </form>
      <button type="button" id="checkUpdatesBtn" class="btn-outline" style="margin-top:12px">CHECK FOR UPDATES</button>
      <p id="loginHint" class="tessary-footer-note">School Admin = the school&#39;s own administrator account, created when the school was registered. Staff = Principal / Teacher / Gate / etc. (granted by Principal).</p>
      <p class="tessary-footer-note"><a href="#" id="registerSchoolLink">New school? Register it here</a></p>`);
}

/** Switches between administrator and staff sign-in; typed values stay. */
function setMode(mode) {
  const hidden = byId('loginMode');
  if (hidden) hidden.value = mode;
  for (const tab of document.querySelectorAll('.login-mode-tab')) {
    const active = tab.getAttribute('data-mode') === mode;
    tab.classList.toggle('active', active);
    tab.setAttribute('aria-selected', String(active));
  }
  const label = byId('usernameLabel');
  if (label) label.textContent = usernameLabels.get(mode);
}

async function checkUpdatesFromButton(event) {
  const button = event.currentTarget;
  button.disabled = true;
  try {
    await checkForUpdates();
  } catch {
    // The check reports its own results.
  } finally {
    button.disabled = false;
  }
}

// One sign-in at a time: a second LOGIN while one is checking would start a second session and a
// second post-sign-in sequence. After a sign-in the page is on its way out; LOGIN stays off.
const signIn = leavingSubmission(async () => {
  const outcome = await checkSignIn(
    readSignInForm({
      mode: byId('loginMode')?.value,
      code: byId('schoolCode')?.value,
      username: byId('username')?.value,
      password: byId('password')?.value,
    }),
  );
  if ('refusal' in outcome) return outcome;
  beginSession(outcome.school, outcome.staffUser);
  rememberSchoolCode(outcome.school.school_code);
  return outcome;
}, (error) => `${signInTexts.failed}\n\n${String(error)}`);

/**
 * Signs in with what the form holds. A refused or failed check leaves the session as it was
 * and the fields as typed; its text is shown. Once the session has begun, the dashboard opens and
 * the branding and `afterLogin` run; their failures are their own and never reported as a failed
 * sign-in.
 * @param {HTMLFormElement} form
 * @returns {Promise<void>}
 */
export async function submitSignIn(form) {
  if (isSignedIn()) return;
  const signedIn = await signIn(form);
  if (!signedIn) return;
  const { school } = signedIn;

  openRoute('dashboard');
  await applySchoolBranding();
  await afterLogin(school);
}

/** Wires the sign-in page; the school code field starts with the last code used here. */
export function attachLogin() {
  const codeField = byId('schoolCode');
  if (codeField && !codeField.value) codeField.value = rememberedSchoolCode();
  for (const id of ['loginModeAdmin', 'loginModeStaff']) {
    on(id, 'click', (event) => setMode(event.currentTarget.getAttribute('data-mode') === 'staff' ? 'staff' : 'admin'));
  }
  on('checkUpdatesBtn', 'click', checkUpdatesFromButton);
  on('loginForm', 'submit', (event) => {
    event.preventDefault();
    void submitSignIn(event.currentTarget);
  });
  on('registerSchoolLink', 'click', (event) => {
    event.preventDefault();
    openRoute('register_school');
  });
}

export { attachLogin as attach };

/** The route's markup. */
export function template() {
  return loginPage();
}
