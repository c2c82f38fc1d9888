// The principal's console, assignment half: the active-teacher select, ASSIGN and REMOVE, and the
// sync each successful change schedules.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import {
  closeMessages, expectMessage, expectNoDialog, expectSuccess, fillFields, listNote, openModule, schoolAt, selectOptions, shownRows, syncMarks,
} from './records-support.js';

const app = useApp();
let school;

const container = 'teacherAssignContainer';
const assignments = () => app.db(`SELECT * FROM teacher_class_assignments WHERE school_id = ${school.schoolId} ORDER BY id;`);

async function assign(page, fields) {
  await fillFields(page, fields);
  await page.click('#teacherAssignForm button[type="submit"]');
}

async function reopen(page) {
  await page.click('#navDashboard');
  await page.waitForSelector('.dash-grid');
  await openModule(page, 'navPrincipal', container);
}

app.test('without active teachers the select says so and ASSIGN is refused', async ({ page }) => {
  school = await schoolAt(app, 'navPrincipal', container, 'asgadmin');
  assert.deepEqual(await selectOptions(page, 'taTeacherId'), [['', 'No faculty yet — add teachers first']]);
  assert.equal(await listNote(page, container), 'No class assignments yet.');
  await assign(page, { taClass: '8' });
  await expectMessage(page, 'Teacher and class are required.');
  assert.equal(assignments().length, 0);
});

app.test('active teachers are offered by name; an assignment clears class and section, keeps the subject and syncs', async ({ page }) => {
  app.db(
    'INSERT INTO teachers (school_id, full_name, subject, status) VALUES ' +
      `(${school.schoolId}, 'Sita', 'Maths', 'active'), (${school.schoolId}, 'Ram', NULL, 'active'), (${school.schoolId}, 'Old Hand', 'History', 'inactive');`,
  );
  await reopen(page);
  const [sita, ram, old] = app.db(`SELECT id FROM teachers WHERE school_id = ${school.schoolId} ORDER BY id;`).map((r) => String(r.id));
  assert.deepEqual(await selectOptions(page, 'taTeacherId'), [[ram, 'Ram'], [sita, 'Sita · Maths']]);

  await assign(page, { taClass: ' ' });
  await expectMessage(page, 'Teacher and class are required.');

  app.db(`DELETE FROM cloud_sync_queue WHERE school_id = ${school.schoolId};`);
  await assign(page, { taTeacherId: sita, taClass: ' 08 ', taSection: ' ', taSubject: ' Maths ' });
  await expectSuccess(page, 'Teacher assigned to class.');
  assert.ok(syncMarks(app, school.schoolId) > 0);
  assert.deepEqual(
    assignments().map((a) => [String(a.teacher_id), a.class_label, a.section, a.subject]),
    [[sita, '08', null, 'Maths']],
  );
  assert.deepEqual(
    await Promise.all(['taClass', 'taSection', 'taSubject', 'taTeacherId'].map((id) => page.inputValue(`#${id}`))),
    ['', '', ' Maths ', ram],
  );
  assert.deepEqual(await shownRows(page, container), [['Sita', '08', '—', 'Maths', 'REMOVE']]);

  // The same assignment twice gives two rows; an inactive teacher's assignment stays listed.
  await assign(page, { taTeacherId: sita, taClass: '08', taSection: 'A' });
  await expectSuccess(page, 'Teacher assigned to class.');
  app.db(`INSERT INTO teacher_class_assignments (school_id, teacher_id, class_label) VALUES (${school.schoolId}, ${old}, '10');`);
  await reopen(page);
  assert.deepEqual((await shownRows(page, container)).map((r) => r.slice(0, 4)), [
    ['Sita', '08', '—', 'Maths'], ['Sita', '08', 'A', 'Maths'], ['Old Hand', '10', '—', '—'],
  ]);
});

app.test('REMOVE deletes at once and syncs; a double click removes one; a forged id changes nothing', async ({ page }) => {
  const [first, second] = assignments();
  app.db(`DELETE FROM cloud_sync_queue WHERE school_id = ${school.schoolId};`);
  await page.dblclick(`.del-ta-btn[data-id="${first.id}"]`);
  await page.waitForFunction((id) => !document.querySelector(`.del-ta-btn[data-id="${id}"]`), first.id);
  await expectNoDialog(page);
  assert.ok(syncMarks(app, school.schoolId) > 0);
  assert.deepEqual(assignments().map((a) => a.id).includes(first.id), false);
  assert.ok(assignments().some((a) => a.id === second.id));

  app.db("INSERT INTO schools (school_name, school_code, username, password_hash) VALUES ('Elsewhere', 'TESSARY-8888', 'elsewhere', 'x');");
  const [{ id: otherSchool }] = app.db("SELECT id FROM schools WHERE school_code = 'TESSARY-8888';");
  app.db(`INSERT INTO teachers (school_id, full_name) VALUES (${otherSchool}, 'Far Teacher');`);
  app.db(`INSERT INTO teacher_class_assignments (school_id, teacher_id, class_label) SELECT ${otherSchool}, id, '1' FROM teachers WHERE school_id = ${otherSchool};`);
  const [foreign] = app.db(`SELECT id FROM teacher_class_assignments WHERE school_id = ${otherSchool};`);
  await page.evaluate((id) => (document.querySelector('.del-ta-btn').dataset.id = String(id)), foreign.id);
  await page.click('.del-ta-btn');
  await page.waitForTimeout(500);
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM teacher_class_assignments WHERE id = ${foreign.id};`)[0].n, 1);
  assert.deepEqual(app.pageErrors, []);
});

app.test("ASSIGN with a forged teacher id of another school stores nothing and says so", async ({ page }) => {
  await closeMessages(page);
  const before = app.db('SELECT id FROM teacher_class_assignments ORDER BY id;');
  const [{ id: farTeacher }] = app.db("SELECT id FROM teachers WHERE full_name = 'Far Teacher';");
  const shownBefore = await shownRows(page, container);
  // The select's first teacher option now carries the other school's teacher id.
  await page.evaluate((id) => (document.querySelector('#taTeacherId option[value]:not([value=""])').value = String(id)), farTeacher);
  await assign(page, { taTeacherId: String(farTeacher), taClass: '9', taSection: 'B' });
  await expectMessage(page, "That teacher is not on this school's faculty any more, so nothing was assigned. The list is shown again.");
  assert.deepEqual(app.db('SELECT id FROM teacher_class_assignments ORDER BY id;'), before);
  assert.deepEqual(await shownRows(page, container), shownBefore);
  assert.deepEqual(app.pageErrors, []);
});
