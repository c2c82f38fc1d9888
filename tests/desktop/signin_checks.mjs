// A school's first day in the real program: the first start on the sign-in page, registration,
// sign-in as the administrator and as a staff user, the dashboard, sign-out. Typing and clicks go
// through WebKitWebDriver as a user's would. Started by signin.test.sh inside Xvfb with isolated
// folders; the tests run in order and share the program.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { appDataDir, appPage as page, driveProgram, outputDir } from './driven_program.mjs';
import { sqlite as sqliteOn } from './school_steps.mjs';
import { steps } from './sim_steps.mjs';

const school = { name: 'Riverside Public School', phone: '+91 98450 12345', email: 'office@riverside.example', username: 'riverside_admin' };
const password = 'Blue-Heron-2026';
let session;
let until;
let waitFor;
let click;
let type;
let code;
const program = driveProgram('signin', {
  ready({ session: opened }) {
    session = opened;
    ({ until, waitFor, click, type } = steps(session));
  },
});

const sqlite = (sql) => sqliteOn(join(appDataDir(), 'tessary.db'), sql);

/** The message dialogs now open, as {title, message}. */
function dialogs() {
  return session.exec(`return [...document.querySelectorAll('body > .tessary-modal-overlay')].map((o) => ({
    title: o.querySelector('.tessary-modal-title').textContent,
    message: o.querySelector('.tessary-modal-message').textContent,
  }));`);
}

async function screenshot(name) {
  // The view's snapshot is its last painted frame: wait for the images and for two frames to be
  // drawn after the last change, so the picture shows what the page now holds.
  await session.execAsync(`const done = arguments[arguments.length - 1];
    const images = [...document.images].map((image) => image.decode().catch(() => {}));
    Promise.all(images).then(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));`);
  await sleep(300);
  writeFileSync(join(outputDir, `signin-${name}.png`), await session.screenshot());
}

const backupFiles = () => {
  const dir = join(appDataDir(), 'cloud-backups');
  return existsSync(dir) ? readdirSync(dir).filter((f) => f.endsWith('.tessary.bak')) : [];
};

test('the first start shows the sign-in page', async () => {
  await session.navigate(page);
  await waitFor('#loginForm');
  // This machine has no update site: the start-up check reports that once. Acknowledge it as a
  // user would, so the screens below show the pages themselves.
  for (let end = Date.now() + 10000; Date.now() < end; await sleep(200)) {
    const open = await dialogs();
    if (open.length === 0) continue;
    assert.deepEqual(open.map((d) => d.message.split('\n')[0]), ['Update check failed.']);
    await click('.tessary-modal-btn-ack');
    break;
  }
  assert.deepEqual(await dialogs(), []);
  const view = await session.exec(`return {
    label: document.getElementById('usernameLabel').textContent,
    active: document.querySelector('.login-mode-tab.active').id,
    title: document.querySelector('.tessary-title').textContent,
  };`);
  assert.deepEqual(view, { label: 'ADMIN USERNAME', active: 'loginModeAdmin', title: 'TESSARY' });
  assert.deepEqual(sqlite('SELECT COUNT(*) AS n FROM schools;'), [{ n: 0 }]);
  await screenshot('1-login');
});

test('registration stores the school and shows its code', async () => {
  await click('#registerSchoolLink');
  await waitFor('#registerSchoolForm');
  await type('#regSchoolName', school.name);
  await type('#regPhone', school.phone);
  await type('#regEmail', school.email);
  await type('#regUsername', school.username);
  await type('#regPassword', password);
  await type('#regConfirmPassword', password);
  await screenshot('2-register');
  await click('#registerSchoolForm button[type="submit"]');
  await until('the registration message', async () => (await dialogs()).length === 1);
  const [message] = await dialogs();
  assert.equal(message.title, 'SYSTEM_MESSAGE // SUCCESS');
  code = message.message.match(/^Your School Code: (TESSARY-[1-9]\d{3})\n\n/)?.[1];
  assert.ok(code, message.message);
  await screenshot('3-registered');
  await click('.tessary-modal-btn-ack');
  await waitFor('#loginForm');

  const rows = sqlite('SELECT school_name, school_code, phone, email, username, password_hash FROM schools;');
  assert.equal(rows.length, 1);
  const { password_hash: hash, ...stored } = rows[0];
  assert.deepEqual(stored, { school_name: school.name, school_code: code, phone: school.phone, email: school.email, username: school.username });
  assert.match(hash, /^\$2b\$12\$.{53}$/);
});

test('the administrator signs in to the dashboard; the sign-in sync runs with the configured key', async () => {
  await type('#schoolCode', `  ${code} `);
  await type('#username', school.username);
  await type('#password', password);
  await screenshot('4-signing-in');
  await click('#loginForm button[type="submit"]');
  await waitFor('.dash-grid');
  const view = await session.exec(`return {
    cards: document.querySelectorAll('.dash-modules .mod-card').length,
    modules: document.getElementById('dashModuleCount').textContent,
    role: document.getElementById('dashRole').textContent,
    welcome: document.querySelector('.dash-header p').textContent,
  };`);
  assert.deepEqual(view, {
    cards: 13,
    modules: '13',
    role: 'School',
    welcome: `Welcome, ${school.name}. Multi-role school operating system — LMS + ERP modules.`,
  });
  // The sign-in run wrote the school's first local backup: it had its key and asked nothing.
  await until('the sign-in backup', () => backupFiles().length >= 1, 30);
  assert.deepEqual(await dialogs(), []);
  await screenshot('5-dashboard');
});

test('LOGOUT returns to the sign-in page keeping only the school code', async () => {
  await click('#logout-btn');
  await waitFor('#loginForm');
  const fields = await session.exec(
    "return ['schoolCode', 'username', 'password'].map((id) => document.getElementById(id).value);",
  );
  assert.deepEqual(fields, [code, '', '']);
  assert.deepEqual(await dialogs(), []);
  await screenshot('6-signed-out');
});

test('a staff user signs in with the modules of their role', async () => {
  sqlite(
    'INSERT INTO staff_users (school_id, username, password_hash, role, full_name) ' +
      "SELECT id, 'librarian1', password_hash, 'librarian', 'Meera Nair' FROM schools;",
  );
  await click('#loginModeStaff');
  await type('#schoolCode', code);
  await type('#username', 'librarian1');
  await type('#password', password);
  await click('#loginForm button[type="submit"]');
  await waitFor('.dash-grid');
  const view = await session.exec(`return {
    cards: [...document.querySelectorAll('.dash-modules .mod-card h3')].map((h) => h.textContent),
    links: [...document.querySelectorAll('.dash-nav a')].map((a) => a.id),
    role: document.getElementById('dashRole').textContent,
  };`);
  assert.deepEqual(view, { cards: ['Library'], links: ['navDashboard', 'navLibrary'], role: 'Librarian' });
  await sleep(1500);
  assert.deepEqual(await dialogs(), []);
  await screenshot('7-staff-dashboard');
  await click('#logout-btn');
  await waitFor('#loginForm');
});

test('the program logged no critical GLib, GTK or WebKit errors', () => {
  assert.deepEqual(program.criticalLines(), []);
});
