// The principal's console, staff half: accounts made here (role, hashed password, module grants,
// status) and what they can do at the STAFF sign-in.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import {
  expectMessage, expectNoDialog, expectSaveOfGoneRecord, expectSuccess, fillFields, listNote, modalShown, otherSchool, schoolAt,
  secondWindow, shownRows, syncMarks,
} from './records-support.js';
import { dashboardView, submitSignIn, texts as signInTexts, waitForDialogs, waitForPage } from './signin-support.js';

const app = useApp();
let school;

const container = 'staffListContainer';
const created = 'Staff created. They can log in via STAFF tab with School Code + username.';
const updated = 'Staff updated. Module access saved.';
const staffRows = () => app.db(`SELECT * FROM staff_users WHERE school_id = ${school.schoolId} ORDER BY id;`);
const staffNamed = (username) => staffRows().find((r) => r.username === username);
const ticked = (page) => page.evaluate(() => [...document.querySelectorAll('.staff-perm-cb:checked')].map((b) => b.value));

async function openAdd(page) {
  await page.click('#openAddStaff');
  assert.equal(await page.textContent('#staffModalTitle'), 'ADD STAFF');
}

async function tick(page, modules) {
  for (const id of modules) await page.check(`.staff-perm-cb[value="${id}"]`);
}

async function saveStaff(page) {
  await page.click('#staffForm button[type="submit"]');
}

/** Signs in on the STAFF tab in a fresh browser context; answers its page (dashboard or refusal). */
async function staffPage(username, password) {
  const context = await app.newContext();
  const page = await context.newPage();
  await page.goto(app.baseUrl, { waitUntil: 'load' });
  await waitForPage(page, 'login');
  await submitSignIn(page, { mode: 'staff', code: school.code, username, password });
  return { page, close: () => context.close() };
}

app.test('an untouched new account is a Principal on role defaults; it signs in and opens every module', async ({ page }) => {
  school = await schoolAt(app, 'navPrincipal', container, 'conadmin');
  assert.equal(await listNote(page, container), 'No staff yet. Add a Principal first, then teachers and ops roles.');

  await openAdd(page);
  // The console's own sheet outranks the shared one: its modal is the wider one.
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#staffModalOverlay .tessary-modal-box')).maxWidth), '560px');
  assert.equal(await page.textContent('#staffPasswordLabel'), 'PASSWORD *');
  assert.deepEqual(await ticked(page), []);
  app.db(`DELETE FROM cloud_sync_queue WHERE school_id = ${school.schoolId};`);
  await fillFields(page, { staffFullName: ' Prema Head ', staffUsername: ' prema ', staffPassword: '  spaced pass  ' });
  await saveStaff(page);
  await expectSuccess(page, created);
  assert.equal(await page.inputValue('#staffPassword'), '', 'the typed password does not stay in the form');

  const row = staffNamed('prema');
  assert.deepEqual([row.full_name, row.role, row.permissions_json, row.status], ['Prema Head', 'principal', null, 'active']);
  assert.match(row.password_hash, /^\$2b\$12\$/);
  assert.equal(syncMarks(app, school.schoolId), 0, 'staff changes schedule no sync');
  assert.deepEqual(await shownRows(page, container), [['Prema Head', 'prema', 'Principal', 'role defaults', 'ACTIVE', 'EDITDELETE']]);
  assert.equal(await page.locator(`#${container} .status-pill.live`).count(), 1);
  assert.ok(!(await page.content()).includes('spaced pass'));

  // The password is kept as typed, spaces included.
  const trimmed = await staffPage('prema', 'spaced pass');
  assert.equal((await waitForDialogs(trimmed.page))[0].message, signInTexts.wrongPassword);
  await trimmed.close();
  const staff = await staffPage('prema', '  spaced pass  ');
  await waitForPage(staff.page, 'dashboard');
  assert.equal((await dashboardView(staff.page)).cards.length, 13);
  await staff.close();
});

app.test('a role change on a new account ticks its defaults, stored in grid order with dashboard first', async ({ page }) => {
  await openAdd(page);
  await page.selectOption('#staffRole', 'teacher');
  assert.deepEqual(await ticked(page), ['dashboard', 'schedule', 'simulations', 'teacher_hq', 'lms']);
  await fillFields(page, { staffFullName: 'Tara Teacher', staffUsername: 'tara', staffPassword: 'tara pass 1' });
  await saveStaff(page);
  await expectSuccess(page, created);
  assert.equal(staffNamed('tara').permissions_json, '["dashboard","schedule","simulations","teacher_hq","lms"]');

  // CLEAR → ROLE DEFAULTS stores NULL.
  await openAdd(page);
  await page.selectOption('#staffRole', 'gate');
  assert.deepEqual(await ticked(page), ['dashboard', 'gate']);
  await page.click('#staffUseRoleDefaults');
  assert.deepEqual(await ticked(page), []);
  await fillFields(page, { staffFullName: 'Gopal Gate', staffUsername: 'gopal', staffPassword: 'gate pass 1' });
  await saveStaff(page);
  await expectSuccess(page, created);
  assert.deepEqual([staffNamed('gopal').role, staffNamed('gopal').permissions_json], ['gate', null]);
});

app.test('only Students ticked gives two modules; that account sees exactly Dashboard and Students', async ({ page }) => {
  await openAdd(page);
  await fillFields(page, { staffFullName: '<i>Rita</i> "R"', staffUsername: 'rita', staffRole: 'reception', staffPassword: 'rita pass 1' });
  await page.click('#staffUseRoleDefaults');
  await tick(page, ['students']);
  await saveStaff(page);
  await expectSuccess(page, created);
  assert.equal(staffNamed('rita').permissions_json, '["dashboard","students"]');
  const shown = (await shownRows(page, container)).find((cells) => cells[1] === 'rita');
  assert.deepEqual(shown.slice(0, 4), ['<i>Rita</i> "R"', 'rita', 'Reception', '2 modules']);
  assert.equal(await page.locator(`#${container} i`).count(), 0);

  const staff = await staffPage('rita', 'rita pass 1');
  await waitForPage(staff.page, 'dashboard');
  const view = await dashboardView(staff.page);
  assert.deepEqual(view.links, ['navDashboard', 'navStudents']);
  assert.deepEqual(view.cards, ['neural_cohort']);
  await staff.close();
});

app.test('usernames are unique per school, case counts, and the same name is fine in another school', async ({ page }) => {
  const otherId = otherSchool(app);
  app.db(`INSERT INTO staff_users (school_id, username, password_hash, role, full_name) VALUES (${otherId}, 'pat', 'x', 'teacher', 'Other Pat');`);
  for (const [username, outcome] of [['pat', created], ['Pat', created], ['pat', 'That username already exists for this school.']]) {
    await openAdd(page);
    await fillFields(page, { staffFullName: `Pat ${username}`, staffUsername: username, staffPassword: 'pat pass 1' });
    await saveStaff(page);
    if (outcome === created) {
      await expectSuccess(page, created);
    } else {
      await expectMessage(page, outcome);
      assert.equal(await modalShown(page, 'staffModalOverlay'), true);
      assert.equal(await page.inputValue('#staffUsername'), username);
      await page.click('#cancelStaffModal');
    }
  }
  assert.deepEqual(staffRows().filter((r) => r.username.toLowerCase() === 'pat').map((r) => r.username), ['pat', 'Pat']);

  // Renaming an account onto a taken username is refused the same way.
  const upper = staffNamed('Pat');
  await page.click(`.edit-staff-btn[data-id="${upper.id}"]`);
  await fillFields(page, { staffUsername: 'pat' });
  await saveStaff(page);
  await expectMessage(page, 'That username already exists for this school.');
  await page.click('#cancelStaffModal');
  assert.equal(staffNamed('Pat').id, upper.id);
});

app.test('required fields and a new account without a password are refused', async ({ page }) => {
  const before = staffRows().length;
  const cases = [
    [{ staffFullName: '   ', staffUsername: 'x1', staffPassword: 'p' }, 'Full name and username are required.'],
    [{ staffFullName: 'Xavier', staffUsername: '  ', staffPassword: 'p' }, 'Full name and username are required.'],
    [{ staffFullName: 'Xavier', staffUsername: 'xavier', staffPassword: '' }, 'Password is required for new staff.'],
  ];
  for (const [fields, message] of cases) {
    await openAdd(page);
    await fillFields(page, fields);
    await saveStaff(page);
    await expectMessage(page, message);
    assert.equal(await modalShown(page, 'staffModalOverlay'), true);
    await page.click('#cancelStaffModal');
  }
  assert.equal(staffRows().length, before);
});

app.test('editing keeps the hash without a password, replaces it with one; a disabled account is refused', async ({ page }) => {
  const tara = staffNamed('tara');
  await page.click(`.edit-staff-btn[data-id="${tara.id}"]`);
  assert.equal(await page.textContent('#staffModalTitle'), 'EDIT STAFF / ACCESS');
  assert.equal(await page.textContent('#staffPasswordLabel'), 'PASSWORD (leave blank to keep)');
  assert.equal(await page.inputValue('#staffPassword'), '');
  assert.deepEqual(await ticked(page), ['dashboard', 'schedule', 'simulations', 'teacher_hq', 'lms']);
  // A role change on an existing account leaves the boxes as they are.
  await page.selectOption('#staffRole', 'librarian');
  assert.deepEqual(await ticked(page), ['dashboard', 'schedule', 'simulations', 'teacher_hq', 'lms']);
  await fillFields(page, { staffFullName: 'Tara Librarian' });
  await saveStaff(page);
  await expectSuccess(page, updated);
  const kept = staffNamed('tara');
  assert.deepEqual([kept.full_name, kept.role, kept.password_hash], ['Tara Librarian', 'librarian', tara.password_hash]);

  await page.click(`.edit-staff-btn[data-id="${tara.id}"]`);
  await fillFields(page, { staffPassword: 'new tara pass' });
  await saveStaff(page);
  await expectSuccess(page, updated);
  assert.notEqual(staffNamed('tara').password_hash, tara.password_hash);
  const old = await staffPage('tara', 'tara pass 1');
  assert.equal((await waitForDialogs(old.page))[0].message, signInTexts.wrongPassword);
  await old.close();

  await page.click(`.edit-staff-btn[data-id="${tara.id}"]`);
  await fillFields(page, { staffStatus: 'disabled' });
  await saveStaff(page);
  await expectSuccess(page, updated);
  const row = (await shownRows(page, container)).find((cells) => cells[1] === 'tara');
  assert.equal(row[4], 'DISABLED');
  const taraRow = page.locator('tr', { has: page.locator(`.edit-staff-btn[data-id="${tara.id}"]`) });
  assert.equal(await taraRow.locator('.status-pill.demo').count(), 1);
  const refused = await staffPage('tara', 'new tara pass');
  assert.equal((await waitForDialogs(refused.page))[0].message, signInTexts.disabled);
  await refused.close();
});

app.test('DELETE removes an account at once and reloads after the message; a forged id changes nothing', async ({ page }) => {
  const gopal = staffNamed('gopal');
  await page.click(`.delete-staff-btn[data-id="${gopal.id}"]`);
  await expectSuccess(page, 'Staff removed.');
  assert.equal(staffNamed('gopal'), undefined);
  await page.waitForFunction((id) => !document.querySelector(`.delete-staff-btn[data-id="${id}"]`), gopal.id);

  const [foreign] = app.db(`SELECT id FROM staff_users WHERE username = 'pat' AND school_id != ${school.schoolId};`);
  await page.evaluate((id) => (document.querySelector('.delete-staff-btn').dataset.id = String(id)), foreign.id);
  await page.click('.delete-staff-btn');
  await expectSuccess(page, 'Staff removed.');
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM staff_users WHERE id = ${foreign.id};`)[0].n, 1);
  await expectNoDialog(page);
  assert.deepEqual(app.pageErrors, []);
});

app.test('a save of an account deleted meanwhile, in another window or on another computer, says so and stores nothing', async ({ page }) => {
  const gone = 'This staff account no longer exists (it was deleted elsewhere), so nothing was saved. The list is shown again.';
  const other = await secondWindow(app, school, 'navPrincipal', container);
  const cases = [
    ['rita', { staffFullName: 'Rita Edited', staffPassword: 'a new password' }, async (id) => {
      await other.page.click(`.delete-staff-btn[data-id="${id}"]`);
      await expectSuccess(other.page, 'Staff removed.');
    }],
    ['Pat', { staffFullName: 'Pat Edited', staffStatus: 'disabled' }, (id) => app.db(`DELETE FROM staff_users WHERE id = ${id};`)],
  ];
  try {
    for (const [username, fields, remove] of cases) {
      await expectSaveOfGoneRecord(app, {
        page, edit: 'edit-staff-btn', table: 'staff_users', overlay: 'staffModalOverlay', form: 'staffForm',
        fields, gone, id: staffNamed(username).id, remove,
      });
      assert.equal(await page.inputValue('#staffPassword'), '', 'the typed password does not stay in the form');
    }
  } finally {
    await other.close();
  }
  assert.deepEqual((await shownRows(page, container)).map((r) => r[1]).sort(), ['pat', 'prema', 'tara']);
  assert.deepEqual(app.pageErrors, []);
});
