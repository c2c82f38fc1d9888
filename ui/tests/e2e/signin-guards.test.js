// What must not go wrong at sign-in and registration: a second submit while one runs, a stored
// hash that is not a hash, running out of school codes, very long input.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import {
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
  watchBridge,
} from './signin-support.js';

const app = useApp();
let code;

const schoolCount = () => app.db('SELECT COUNT(*) AS n FROM schools;')[0].n;
const inserts = (bridge) => bridge.named('plugin:sql|execute').filter((call) => /^INSERT INTO schools\b/.test(call.args.query));

app.test('a second registration submit while one runs is ignored', async ({ page }) => {
  await waitForPage(page, 'login');
  await page.click('#registerSchoolLink');
  await waitForPage(page, 'register_school');
  const fields = {
    regSchoolName: 'Hill School', regPhone: '777', regEmail: 'hill@example.org', regUsername: 'hilladmin',
    regPassword: password, regConfirmPassword: password,
  };
  for (const [id, value] of Object.entries(fields)) await page.fill(`#${id}`, value);
  const bridge = watchBridge(page);
  // Two submits in one turn: the second comes while the first waits on the database.
  await page.evaluate(() => {
    const form = document.getElementById('registerSchoolForm');
    form.requestSubmit();
    form.requestSubmit();
  });
  const dialogs = await waitForDialogs(page);
  await page.waitForTimeout(1000);
  bridge.stop();
  assert.equal((await openDialogs(page)).length, 1, JSON.stringify(await openDialogs(page)));
  assert.match(dialogs[0].message, /^Your School Code: TESSARY-\d{4}/);
  assert.equal(bridge.named('hash_password').length, 1);
  assert.equal(inserts(bridge).length, 1);
  code = dialogs[0].message.match(/TESSARY-\d{4}/)[0];
  await closeMessages(page);
  await waitForPage(page, 'login');
  assert.equal(schoolCount(), 1);
});

app.test('a second sign-in submit while one runs is ignored', async ({ page }) => {
  await page.fill('#schoolCode', code);
  await page.fill('#username', 'hilladmin');
  await page.fill('#password', password);
  const bridge = watchBridge(page);
  await page.evaluate(() => {
    const form = document.getElementById('loginForm');
    form.requestSubmit();
    form.requestSubmit();
  });
  await waitForPage(page, 'dashboard');
  await page.waitForTimeout(1000);
  bridge.stop();
  assert.equal(bridge.named('verify_password').length, 1);
  // One signed-in period: one update check through the command, one school lookup.
  assert.equal(bridge.calls.filter((call) => /FROM schools WHERE school_code/.test(call.args?.query ?? '')).length, 1);
  assert.equal(bridge.named('fetch_remote_version_json').length, 1);
  await signOut(page);
});

app.test('a stored hash that is not a hash fails the sign-in with the native text and signs nobody in', async ({ page }) => {
  const good = app.db(`SELECT password_hash FROM schools WHERE school_code = '${code}';`)[0].password_hash;
  for (const bad of ['abc', '<b>x</b>', '']) {
    app.db(`UPDATE schools SET password_hash = '${bad}' WHERE school_code = '${code}';`);
    await submitSignIn(page, { code, username: 'hilladmin' });
    const [dialog] = await waitForDialogs(page);
    assert.ok(dialog.message.startsWith(`${texts.failed}\n\n`), dialog.message);
    assert.match(dialog.message.slice(texts.failed.length + 2), /^Invalid hash/);
    assert.equal(dialog.elementsInside, 0, 'the native text is shown as text');
    await closeMessages(page);
    await page.waitForTimeout(300);
    assert.equal(await shownPage(page), 'login', bad);
  }
  // Nothing was left half signed in: the LOGIN button works again and the real hash signs in.
  app.db(`UPDATE schools SET password_hash = '${good}' WHERE school_code = '${code}';`);
  await signIn(page, { code, username: 'hilladmin' });
  await signOut(page);
});

app.test('very long input registers, signs in and keeps the dashboard inside the window', async ({ page }) => {
  const name = 'W'.repeat(3000);
  const username = `u${'x'.repeat(999)}`;
  const longPassword = 'p'.repeat(500);
  const newCode = await registerSchool(page, {
    name, phone: '1'.repeat(300), email: `${'e'.repeat(500)}@example.org`, username, password: longPassword,
  });
  await signIn(page, { code: newCode, username, password: longPassword });
  const view = await dashboardView(page);
  assert.ok(view.welcome.includes(name));
  const overflow = await page.evaluate(() => {
    const main = document.querySelector('.dash-main');
    return { main: main.scrollWidth - main.clientWidth, page: document.documentElement.scrollWidth - window.innerWidth };
  });
  assert.deepEqual(overflow, { main: 0, page: 0 });
  await signOut(page);
});

app.test('when every school code is taken, registration stops with an error and stores nothing', async ({ page }) => {
  app.db(
    'WITH RECURSIVE n(x) AS (SELECT 1000 UNION ALL SELECT x + 1 FROM n WHERE x < 9999) ' +
      "INSERT OR IGNORE INTO schools (school_name, school_code, username, password_hash) SELECT 'S' || x, 'TESSARY-' || x, 'user' || x, 'h' FROM n;",
  );
  const before = schoolCount();
  assert.ok(before >= 9000);
  const bridge = watchBridge(page);
  const dialog = await register(page, { name: 'Late School', phone: '31337', email: 'late@example.org', username: 'lateadmin' });
  bridge.stop();
  assert.equal(dialog.message, 'ERROR DETAILS: "UNIQUE constraint failed: schools.school_code"');
  assert.match(dialog.titleClass, /\berror\b/);
  assert.equal(bridge.named('hash_password').length, 1, 'the password is hashed once');
  const tries = inserts(bridge).length;
  assert.ok(tries > 1 && tries <= 50, `${tries} inserts`);
  await closeMessages(page);
  assert.equal(schoolCount(), before);
  assert.equal(await shownPage(page), 'register_school');
  // The page still answers: the next submit is handled.
  await page.fill('#regSchoolName', '');
  await page.click('#registerSchoolForm button[type="submit"]');
  await expectMessage(page, texts.fillRequired);
});
