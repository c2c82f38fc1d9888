// The whole road on one installation, in order: first start, registration with its refusals,
// sign-in as the administrator and as staff users, the refusals of the sign-in, sign-out.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import {
  addStaff,
  closeMessages,
  dashboardView,
  expectMessage,
  openDialogs,
  password,
  register,
  registerSchool,
  shownPage,
  signIn,
  signOut,
  submitSignIn,
  texts,
  waitForDialogs,
  waitForPage,
} from './signin-support.js';

const app = useApp();
const school = { name: 'Green Valley High', phone: '555 0100', email: 'Office@GreenValley.example', username: 'gvadmin' };
let code;

const schoolCount = () => app.db('SELECT COUNT(*) AS n FROM schools;')[0].n;

app.test('the program starts on the sign-in page in administrator mode', async ({ page }) => {
  await waitForPage(page, 'login');
  const view = await page.evaluate(() => ({
    mode: document.getElementById('loginMode').value,
    active: [...document.querySelectorAll('.login-mode-tab.active')].map((tab) => tab.id),
    label: document.getElementById('usernameLabel').textContent,
    title: document.querySelector('.tessary-title').textContent,
    tag: document.querySelector('.tessary-version-tag').textContent,
  }));
  assert.deepEqual(view, { mode: 'admin', active: ['loginModeAdmin'], label: 'ADMIN USERNAME', title: 'TESSARY', tag: 'SCHOOL OS V1.0' });
  assert.deepEqual(await openDialogs(page), [], 'no dialog on an empty installation without backups');
});

app.test('the mode tabs switch the label and keep what was typed', async ({ page }) => {
  await page.fill('#schoolCode', 'TESSARY-1234');
  await page.fill('#username', 'someone');
  const state = () => page.evaluate(() => ({
    mode: document.getElementById('loginMode').value,
    active: [...document.querySelectorAll('.login-mode-tab.active')].map((tab) => tab.id),
    label: document.getElementById('usernameLabel').textContent,
    code: document.getElementById('schoolCode').value,
    user: document.getElementById('username').value,
  }));
  await page.click('#loginModeStaff');
  assert.deepEqual(await state(), { mode: 'staff', active: ['loginModeStaff'], label: 'STAFF USERNAME', code: 'TESSARY-1234', user: 'someone' });
  await page.click('#loginModeAdmin');
  assert.deepEqual(await state(), { mode: 'admin', active: ['loginModeAdmin'], label: 'ADMIN USERNAME', code: 'TESSARY-1234', user: 'someone' });
  assert.equal(await shownPage(page), 'login', 'a tab click must not submit the form');
});

app.test('registration refuses incomplete forms and differing passwords, storing nothing', async ({ page }) => {
  const cases = [
    [{ ...school, name: '   ' }, texts.fillRequired],
    [{ ...school, phone: '' }, texts.fillRequired],
    [{ ...school, email: ' \t' }, texts.fillRequired],
    [{ ...school, username: ' ' }, texts.fillRequired],
    [{ ...school, password: '', confirm: '' }, texts.fillRequired],
    [{ ...school, confirm: `${password} ` }, texts.mismatch],
  ];
  for (const [fields, message] of cases) {
    const dialog = await register(page, fields);
    assert.equal(dialog.message, message, JSON.stringify(fields));
    await closeMessages(page);
    assert.equal(await shownPage(page), 'register_school');
  }
  assert.equal(schoolCount(), 0);
  await page.click('#registerBackLink');
  await waitForPage(page, 'login');
});

app.test('registration stores the school with a hashed password and shows its code', async ({ page }) => {
  const dialog = await register(page, { ...school, name: `  ${school.name} ` });
  assert.match(dialog.message, /^Your School Code: TESSARY-[1-9]\d{3}\n\nSave this School Code — it is permanent and never changes\. Use the same username and password forever\.$/);
  assert.match(dialog.titleClass, /\bsuccess\b/);
  code = dialog.message.match(/TESSARY-\d{4}/)[0];
  assert.equal(await shownPage(page), 'register_school', 'the sign-in page opens only when the message is closed');
  await closeMessages(page);
  await waitForPage(page, 'login');
  assert.equal(await page.inputValue('#schoolCode'), code, 'the sign-in page offers the new code');
  assert.equal(await page.inputValue('#username'), '', 'only the code is filled in');

  const [row] = app.db('SELECT * FROM schools;');
  assert.equal(row.school_code, code);
  assert.equal(row.school_name, school.name);
  assert.equal(row.email, school.email);
  assert.equal(row.username, school.username);
  assert.match(row.password_hash, /^\$2b\$12\$.{53}$/);
  assert.ok(!row.password_hash.includes(password));
  // Nothing else: settings and sync records come on first use, staff users from the principal.
  const others = app.db('SELECT (SELECT COUNT(*) FROM staff_users) AS staff, (SELECT COUNT(*) FROM school_settings) AS settings, (SELECT COUNT(*) FROM cloud_backup_meta) AS sync;')[0];
  assert.deepEqual(others, { staff: 0, settings: 0, sync: 0 });
});

app.test('a second school cannot take the e-mail, phone or administrator user name', async ({ page }) => {
  const other = { name: 'Other School', phone: '999 1', email: 'other@example.org', username: 'otheradmin' };
  const cases = [
    [{ ...other, email: '  office@GREENVALLEY.example ' }, texts.emailTaken],
    [{ ...other, phone: ' 555 0100  ' }, texts.phoneTaken],
    [{ ...other, username: school.username }, texts.usernameTaken],
  ];
  for (const [fields, message] of cases) {
    const dialog = await register(page, fields);
    assert.equal(dialog.message, message, JSON.stringify(fields));
    assert.match(dialog.titleClass, /\berror\b/);
    await closeMessages(page);
    assert.equal(schoolCount(), 1, JSON.stringify(fields));
  }
  // A phone that differs inside is another phone.
  await registerSchool(page, { ...other, phone: '5550100' });
  assert.equal(schoolCount(), 2);
});

app.test('the administrator signs in with the code typed with blanks around it', async ({ page }) => {
  await signIn(page, { code: `  ${code}\t`, username: school.username });
  const view = await dashboardView(page);
  assert.equal(view.cards.length, 13);
  assert.equal(view.modules, '13');
  assert.equal(view.role, 'School');
  assert.equal(view.welcome, `Welcome, ${school.name}. Multi-role school operating system — LMS + ERP modules.`);
  assert.equal(view.links.length, 14);
  await signOut(page);
  assert.deepEqual(
    await page.evaluate(() => ['schoolCode', 'username', 'password'].map((id) => document.getElementById(id).value)),
    [code, '', ''],
    'after sign-out the sign-in page offers the code signed in with, and nothing else',
  );
  // The code survives a restart of the page; a user name or password is never kept.
  await page.reload();
  await waitForPage(page, 'login');
  assert.equal(await page.inputValue('#schoolCode'), code);
  const kept = await page.evaluate(() => Object.entries(localStorage).map(([key, value]) => `${key}=${value}`).join('\n'));
  assert.ok(!kept.includes(school.username) && !kept.includes(password), kept);
});

app.test('on a short window the registration page opens at its top', async ({ page }) => {
  const size = page.viewportSize();
  await page.setViewportSize({ width: 1280, height: 420 });
  // Whichever element scrolls the page: the body here, the document elsewhere.
  const scrolled = () => page.evaluate(() => Math.max(document.scrollingElement.scrollTop, document.body.scrollTop));
  try {
    await waitForPage(page, 'login');
    // The link sits below the fold: the user scrolls down to it.
    await page.evaluate(() => document.getElementById('registerSchoolLink').scrollIntoView());
    assert.ok((await scrolled()) > 0, 'the sign-in page scrolls');
    await page.click('#registerSchoolLink');
    await waitForPage(page, 'register_school');
    assert.equal(await scrolled(), 0);
    const captionTop = await page.evaluate(() => document.querySelector('.register-caption').getBoundingClientRect().top);
    assert.ok(captionTop >= 0 && captionTop < 420, `the form's caption is in view (${captionTop})`);
    await page.click('#registerBackLink');
    await waitForPage(page, 'login');
  } finally {
    await page.setViewportSize(size);
  }
});

app.test('sign-in refusals name what was wrong and leave the fields as typed', async ({ page }) => {
  addStaff(app, code, { username: 'T1', role: 'teacher', fullName: 'Asha Teacher' });
  addStaff(app, code, { username: 'off', role: 'teacher', status: 'disabled' });
  const cases = [
    [{ code: '   ', username: school.username }, texts.fillAll],
    [{ code, username: '  ' }, texts.fillAll],
    [{ code, username: school.username, password: '' }, texts.fillAll],
    [{ code: code.toLowerCase(), username: school.username }, texts.unknownCode],
    [{ code: code.replace('-', '- '), username: school.username }, texts.unknownCode],
    [{ code: 'TESSARY-0000', username: school.username }, texts.unknownCode],
    [{ code, username: 'T1' }, texts.wrongAdmin],
    [{ code, username: school.username.toUpperCase() }, texts.wrongAdmin],
    [{ code, username: school.username, password: `${password} ` }, texts.wrongPassword],
    [{ mode: 'staff', code, username: 't1' }, texts.unknownStaff],
    [{ mode: 'staff', code, username: school.username }, texts.unknownStaff],
    [{ mode: 'staff', code, username: 'off' }, texts.disabled],
    [{ mode: 'staff', code, username: 'off', password: 'not the password' }, texts.disabled],
    [{ mode: 'staff', code, username: 'T1', password: 'not the password' }, texts.wrongPassword],
  ];
  for (const [credentials, message] of cases) {
    await submitSignIn(page, credentials);
    await expectMessage(page, message);
    assert.equal(await shownPage(page), 'login', JSON.stringify(credentials));
    assert.equal(await page.inputValue('#username'), credentials.username, 'fields keep their values');
  }
});

app.test('a staff user signs in with exactly the modules of their role', async ({ page }) => {
  addStaff(app, code, { username: 'lab1', role: 'lab_assistant', fullName: 'Ravi Kumar' });
  await signIn(page, { mode: 'staff', code, username: 'lab1' });
  const view = await dashboardView(page);
  assert.deepEqual(view.cards, ['curriculum_sim', 'lms']);
  assert.deepEqual(view.titles, ['Simulations', 'LMS Lite']);
  assert.equal(view.modules, '2');
  assert.equal(view.role, 'Lab');
  assert.deepEqual(view.links, ['navDashboard', 'navSimulations', 'navLms']);
  await signOut(page);
});

app.test('explicit grants replace the role; without dashboard the user still lands on it', async ({ page }) => {
  addStaff(app, code, { username: 'gate1', role: 'teacher', permissions: '["gate","nonsense","library","gate"]' });
  await signIn(page, { mode: 'staff', code, username: 'gate1' });
  const view = await dashboardView(page);
  assert.deepEqual(view.cards, ['gate', 'library']);
  assert.equal(view.modules, '2');
  assert.equal(view.role, 'Teacher');
  assert.deepEqual(view.links, ['navGate', 'navLibrary']);
  await signOut(page);
});

app.test('a staff name is unknown at another school', async ({ page }) => {
  const [other] = app.db("SELECT school_code FROM schools WHERE username = 'otheradmin';");
  await submitSignIn(page, { mode: 'staff', code: other.school_code, username: 'lab1' });
  await expectMessage(page, texts.unknownStaff);
  // The other school's administrator signs in to their own school only.
  await submitSignIn(page, { code, username: 'otheradmin' });
  await expectMessage(page, texts.wrongAdmin);
  await signIn(page, { code: other.school_code, username: 'otheradmin' });
  assert.match((await dashboardView(page)).welcome, /^Welcome, Other School\./);
  await signOut(page);
});

app.test('markup in school and staff names is shown as text', async ({ page }) => {
  app.db(`UPDATE schools SET school_name = '<b>Bold</b> & "Co"' WHERE school_code = '${code}';`);
  addStaff(app, code, { username: 'odd', role: '<i>r</i>', fullName: '<img src=x onerror="document.title=1">' });
  await signIn(page, { mode: 'staff', code, username: 'odd' });
  const view = await dashboardView(page);
  assert.equal(view.welcome, 'Welcome, <b>Bold</b> & "Co". Multi-role school operating system — LMS + ERP modules.');
  assert.equal(view.role, '<i>r</i>');
  assert.deepEqual(view.cards, [], 'an unknown role opens only the dashboard');
  assert.equal(view.modules, '0');
  assert.equal(await page.locator('.dash-main b, .dash-main i, .dash-main img').count(), 0);
  await signOut(page);
});

app.test('after signing out, no sign-in state is left for the next user', async ({ page }) => {
  await signIn(page, { mode: 'staff', code, username: 'lab1' });
  await signOut(page);
  await signIn(page, { code, username: school.username });
  assert.equal((await dashboardView(page)).modules, '13');
  await signOut(page);
  assert.deepEqual(await openDialogs(page), []);
});
