// Shared by the sign-in and dashboard browser tests: driving the real pages of the bundled
// interface (registration, sign-in, sign-out) and watching what the page sends to the bridge.

import assert from 'node:assert/strict';

import { openDialogs, sqlText } from './shell-support.js';

export { openDialogs, sqlText };

export const password = 'correct horse 1';

/** The texts the pages show, as the user reads them. */
export const texts = {
  fillAll: 'Please fill in all fields.',
  unknownCode: 'School Code is incorrect. Please check again.',
  wrongAdmin: 'School Code or Username is incorrect. Please check again.',
  unknownStaff: 'Staff username not found for this school. Ask Principal to create your account.',
  disabled: 'This staff account is disabled. Contact the Principal.',
  wrongPassword: 'Incorrect password. Please try again.',
  failed: 'Something went wrong during login. Please try again.',
  fillRequired: 'Please fill in all required fields.',
  mismatch: 'Password and Confirm Password do not match.',
  emailTaken: 'This email is already registered.',
  phoneTaken: 'This phone number is already registered.',
  usernameTaken: 'This username is already taken. Please try another username.',
  noAccess: 'You do not have access to this module. Ask the Principal to grant permission.',
  passphrasePrompt:
    'Cloud Sync: enter your encryption passphrase (min 6 chars) so confidential school data can sync while online.' +
    '\n\nCancel to skip for now — set it in Settings → Cloud Sync.',
  syncAlert:
    'Cloud sync failed several times. Check internet and Supabase keys (Desktop FULL-CLOUD-SYNC-SETUP.txt). Local data is safe.',
};

/** Which page is drawn: "login", "register_school", "dashboard", or null. */
export function shownPage(page) {
  return page.evaluate(() => {
    if (document.getElementById('loginForm')) return 'login';
    if (document.getElementById('registerSchoolForm')) return 'register_school';
    if (document.querySelector('.dash-grid')) return 'dashboard';
    return null;
  });
}

/** Waits for the page to show the route's page. Sign-out first runs its closing sync, whose
 * online probe alone may take 15 s on a loaded machine, so allow a minute. */
export async function waitForPage(page, route) {
  const selector = { login: '#loginForm', register_school: '#registerSchoolForm', dashboard: '.dash-grid' }[route];
  await page.waitForSelector(selector, { timeout: 60000 });
}

/** Waits until `count` message dialogs are open and answers them. */
export async function waitForDialogs(page, count = 1) {
  await page.waitForFunction((n) => document.querySelectorAll('body > .tessary-modal-overlay').length >= n, count);
  return openDialogs(page);
}

/** Waits for the one message dialog, checks its kind and text, and closes it. */
export async function expectMessage(page, message, kind = 'error') {
  const [dialog] = await waitForDialogs(page);
  assert.equal(dialog.message, message);
  assert.match(dialog.titleClass, new RegExp(`\\b${kind}\\b`));
  await closeMessages(page);
  return dialog;
}

/** Closes every open message dialog with its acknowledge button. */
export async function closeMessages(page) {
  await page.evaluate(() => {
    for (const button of [...document.querySelectorAll('body > .tessary-modal-overlay .tessary-modal-btn-ack')].reverse()) button.click();
  });
}

/**
 * Fills the registration page (opening it from the sign-in page when needed) and submits it.
 * Answers the dialog that follows, still open.
 */
export async function register(page, fields) {
  if ((await shownPage(page)) !== 'register_school') {
    await page.click('#registerSchoolLink');
    await waitForPage(page, 'register_school');
  }
  const values = {
    regSchoolName: fields.name ?? 'Green Valley High',
    regPhone: fields.phone ?? '555 0100',
    regEmail: fields.email ?? 'office@greenvalley.example',
    regUsername: fields.username ?? 'gvadmin',
    regPassword: fields.password ?? password,
    regConfirmPassword: fields.confirm ?? fields.password ?? password,
  };
  for (const [id, value] of Object.entries(values)) await page.fill(`#${id}`, value);
  await page.click('#registerSchoolForm button[type="submit"]');
  const [dialog] = await waitForDialogs(page);
  return dialog;
}

/** Registers a school and answers its code; ends on the sign-in page. */
export async function registerSchool(page, fields = {}) {
  const dialog = await register(page, fields);
  const code = dialog.message.match(/^Your School Code: (TESSARY-\d{4})\n\n/)?.[1];
  assert.ok(code, `registration did not succeed: ${dialog.message}`);
  await closeMessages(page);
  await waitForPage(page, 'login');
  return code;
}

/** Fills the sign-in form in the given mode and presses LOGIN. */
export async function submitSignIn(page, { mode = 'admin', code, username, password: typed = password }) {
  await page.click(mode === 'staff' ? '#loginModeStaff' : '#loginModeAdmin');
  await page.fill('#schoolCode', code);
  await page.fill('#username', username);
  await page.fill('#password', typed);
  await page.click('#loginForm button[type="submit"]');
}

/**
 * Signs in and waits for the dashboard, leaving the passphrase prompt that may follow to the
 * caller's dialog handlers (or to the fixture, which cancels it).
 */
export async function signInToDashboard(page, credentials) {
  await submitSignIn(page, credentials);
  await waitForPage(page, 'dashboard');
}

/**
 * Cancels the next sync passphrase prompt on the page (and any other native dialog before it).
 * `done` settles once that prompt is cancelled, or rejects after a minute without one; `stop`
 * stops watching.
 */
function cancelPassphrasePrompt(page) {
  let onDialog;
  let timer;
  const stop = () => {
    clearTimeout(timer);
    page.off('dialog', onDialog);
  };
  const done = new Promise((resolve, reject) => {
    onDialog = async (dialog) => {
      const isPassphrasePrompt = dialog.type() === 'prompt' && dialog.message() === texts.passphrasePrompt;
      await dialog.dismiss().catch(() => {});
      if (!isPassphrasePrompt) return;
      stop();
      resolve();
    };
    page.on('dialog', onDialog);
    timer = setTimeout(() => {
      stop();
      reject(new Error('no sync passphrase prompt followed the sign-in within a minute'));
    }, 60000);
  });
  return { done, stop };
}

/**
 * Signs in, waits for the dashboard and then for the sync passphrase prompt that the sign-in's
 * sync raises on a computer with no sync key at hand (the tests' setting), and cancels it. That
 * prompt comes a moment after the dashboard, and a click sent while it is open never reaches the
 * page (the browser drops input under a dialog, yet Playwright counts the click as done): a test
 * that clicked on at once lost that click now and then. Where no prompt comes (a configured key,
 * a sign-out first) or the test answers it, use `signInToDashboard`.
 */
export async function signIn(page, credentials) {
  const prompt = cancelPassphrasePrompt(page);
  try {
    await signInToDashboard(page, credentials);
  } catch (error) {
    prompt.stop();
    throw error;
  }
  await prompt.done;
}

/** Presses LOGOUT and waits for the sign-in page. */
export async function signOut(page) {
  await page.click('#logout-btn');
  await waitForPage(page, 'login');
}

/** What the dashboard shows: the cards' ids and titles, MODULES, ROLE, the sidebar links. */
export function dashboardView(page) {
  return page.evaluate(() => ({
    cards: [...document.querySelectorAll('.dash-modules .mod-card')].map((card) => card.dataset.moduleId),
    titles: [...document.querySelectorAll('.dash-modules .mod-card h3')].map((h) => h.textContent),
    modules: document.getElementById('dashModuleCount').textContent,
    role: document.getElementById('dashRole').textContent,
    welcome: document.querySelector('.dash-header p').textContent,
    links: [...document.querySelectorAll('.dash-nav a')].map((a) => a.id),
  }));
}

/**
 * Records every command the page sends to the bridge, as {cmd, args}. Call `stop()` to stop.
 * @returns {{calls: Array<{cmd: string, args: object}>, named: (cmd: string) => object[], stop: () => void}}
 */
export function watchBridge(page) {
  const calls = [];
  const onRequest = (request) => {
    if (request.method() !== 'POST' || !new URL(request.url()).pathname.endsWith('/__tessary/invoke')) return;
    try {
      calls.push(JSON.parse(request.postData() ?? '{}'));
    } catch {
      // not a command
    }
  };
  page.on('request', onRequest);
  return {
    calls,
    named: (cmd) => calls.filter((call) => call.cmd === cmd),
    stop: () => page.off('request', onRequest),
  };
}

/** Adds a staff user of the school with the administrator's password hash (so the same password). */
export function addStaff(app, schoolCode, { username, role, fullName = 'Staff Member', permissions = null, status = 'active' }) {
  app.db(
    'INSERT INTO staff_users (school_id, username, password_hash, role, full_name, permissions_json, status) ' +
      `SELECT id, ${sqlText(username)}, password_hash, ${sqlText(role)}, ${sqlText(fullName)}, ${sqlText(permissions)}, ` +
      `${sqlText(status)} FROM schools WHERE school_code = ${sqlText(schoolCode)};`,
  );
}

/**
 * Counts the page's own dialogs (prompts) and answers each with `answer` (null: cancel). Answers
 * the list of {type, message} seen so far; `stop()` ends the watch.
 */
export function watchPrompts(page, answer = null) {
  const seen = [];
  const onDialog = async (dialog) => {
    seen.push({ type: dialog.type(), message: dialog.message() });
    if (answer === null) await dialog.dismiss();
    else await dialog.accept(answer);
  };
  page.on('dialog', onDialog);
  return { seen, stop: () => page.off('dialog', onDialog) };
}
