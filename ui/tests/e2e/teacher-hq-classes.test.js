// Teacher HQ, opened by a teacher whose grants hold only it: their own classes matched by name
// (letter case and surrounding blanks aside), the administrator's overview, the attendance
// placeholder, the gated link to LMS Lite and markup shown as text.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { closeMessages, expectMessage, otherSchool, sqlText, staffAtDesk } from './desks-support.js';
import { signIn, waitForPage } from './signin-support.js';
import { openDialogs } from './shell-support.js';

const app = useApp();
let school;

const noClasses = 'No classes assigned yet. Ask Principal to assign you in Principal Console.';
const stubLine = 'Full roll-call & sync arrives in a later phase. Roster lives under Students for now.';

function classView(page) {
  return page.evaluate(() => ({
    items: [...document.querySelectorAll('#teacherClassList li')].map((li) => li.textContent),
    options: [...document.getElementById('teacherAttendanceClass').options].map((o) => [o.value, o.textContent]),
  }));
}

async function openHq(page) {
  await page.click('#navDashboard');
  await page.waitForSelector('.dash-grid');
  await page.click('#navTeacherHq');
  await page.waitForFunction(() => !/^Loading/.test(document.getElementById('teacherClassList')?.textContent ?? 'Loading'));
}

function teacher(name) {
  app.db(`INSERT INTO teachers (school_id, full_name) VALUES (${school.schoolId}, ${sqlText(name)});`);
  return app.db(`SELECT id FROM teachers WHERE school_id = ${school.schoolId} ORDER BY id DESC LIMIT 1;`)[0].id;
}

function assign(teacherId, classLabel, section, subject) {
  app.db(`INSERT INTO teacher_class_assignments (school_id, teacher_id, class_label, section, subject)
    VALUES (${school.schoolId}, ${teacherId}, ${sqlText(classLabel)}, ${sqlText(section)}, ${sqlText(subject)});`);
}

/** Starts the program afresh (no closing sync to wait for) and signs in again. */
async function signInAgain(page, credentials) {
  await app.open();
  await waitForPage(page, 'login');
  await signIn(page, credentials);
}

async function setStaffName(page, name) {
  app.db(`UPDATE staff_users SET full_name = ${sqlText(name)} WHERE school_id = ${school.schoolId};`);
  await signInAgain(page, { mode: 'staff', code: school.code, username: school.username });
  await openHq(page);
}

app.test('a teacher with no matching faculty row sees the empty state; the stub names it; LMS is refused', async ({ page }) => {
  school = await staffAtDesk(app, { role: 'teacher', permissions: '["dashboard","teacher_hq"]', navId: 'navTeacherHq', container: 'teacherClassList', fullName: 'Émile Durand' });
  school.username = app.db(`SELECT username FROM staff_users WHERE school_id = ${school.schoolId};`)[0].username;
  assert.equal(await page.textContent('.dash-header h2'), 'Welcome, Émile Durand');
  assert.deepEqual(await classView(page), { items: [noClasses], options: [['', 'No assigned classes']] });
  await page.click('#teacherAttendanceStub');
  await expectMessage(page, `Attendance stub for No assigned classes.\n\n${stubLine}`, 'info');
  await page.click('#teacherGoLms');
  await expectMessage(page, 'You do not have access to this module. Ask the Principal to grant permission.');
  assert.equal(await page.locator('#teacherClassList').count(), 1);
});

app.test('names match whatever the letter case (beyond A–Z too) and surrounding blanks; two teachers of one name give both', async ({ page }) => {
  const emile = teacher('Émile Durand');
  assign(emile, '10', null, 'French');
  const cases = [
    { staff: 'émile durand', expected: ['10 — French'] },
    { staff: '  ÉMILE durand  ', expected: ['10 — French'] },
    { staff: 'Émile Durand', expected: ['10 — French'] },
    { staff: 'Emile Durand', expected: [noClasses] },
  ];
  for (const c of cases) {
    await setStaffName(page, c.staff);
    assert.deepEqual((await classView(page)).items, c.expected, c.staff);
  }

  const asha = teacher('Asha <b>Rao</b>');
  const ashaAgain = teacher('asha <B>RAO</b>');
  assign(asha, '8', 'A', 'Science');
  assign(ashaAgain, '7', '', null);
  assign(emile, '9', 'B', 'Maths');
  await setStaffName(page, ' ASHA <b>rao</b> ');
  const view = await classView(page);
  assert.deepEqual(view.items, ['7', '8-A — Science']);
  const ids = app.db(`SELECT id FROM teacher_class_assignments WHERE teacher_id IN (${asha}, ${ashaAgain}) ORDER BY class_label;`).map((r) => String(r.id));
  assert.deepEqual(view.options, [[ids[0], '7'], [ids[1], '8-A · Science']]);
  assert.equal(await page.textContent('.dash-header h2'), 'Welcome,  ASHA <b>rao</b> ');
  assert.equal(await page.locator('.dash-header h2 b, #teacherClassList b').count(), 0);

  await page.selectOption('#teacherAttendanceClass', ids[1]);
  await page.click('#teacherAttendanceStub');
  await expectMessage(page, `Attendance stub for 8-A · Science.\n\n${stubLine}`, 'info');
});

app.test('an assignment of another school never shows', async ({ page }) => {
  const otherId = otherSchool(app);
  app.db(`INSERT INTO teachers (school_id, full_name) VALUES (${otherId}, 'Asha <b>Rao</b>');
    INSERT INTO teacher_class_assignments (school_id, teacher_id, class_label, subject)
    SELECT ${otherId}, id, '12', 'Elsewhere' FROM teachers WHERE school_id = ${otherId};`);
  await openHq(page);
  assert.deepEqual((await classView(page)).items, ['7', '8-A — Science']);
});

app.test('with LMS granted, OPEN LMS LITE opens it', async ({ page }) => {
  app.db(`UPDATE staff_users SET permissions_json = '["dashboard","teacher_hq","lms"]' WHERE school_id = ${school.schoolId};`);
  await setStaffName(page, 'Asha <b>Rao</b>');
  await page.click('#teacherGoLms');
  await page.waitForSelector('#materialListContainer');
  assert.deepEqual(await openDialogs(page), []);
});

app.test('the administrator sees the first 20 assignments of the school with teachers\' names', async ({ page }) => {
  const many = teacher('Zed');
  for (let i = 0; i < 22; i += 1) assign(many, `C${String(i).padStart(2, '0')}`, null, null);
  await closeMessages(page);
  const admin = app.db(`SELECT username FROM schools WHERE id = ${school.schoolId};`)[0].username;
  await signInAgain(page, { code: school.code, username: admin });
  await openHq(page);
  const { items } = await classView(page);
  assert.equal(items.length, 20);
  assert.equal(items[0], '10 — French (Émile Durand)');
  assert.ok(items.includes('8-A — Science (Asha <b>Rao</b>)'));
  assert.match(await page.textContent('.dash-header h2'), /^Welcome, /);
  assert.notEqual(await page.textContent('.dash-header h2'), 'Welcome, Teacher');
  assert.deepEqual(app.pageErrors, []);
});
