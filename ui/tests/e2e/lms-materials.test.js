// LMS Lite, opened by a staff member whose grants hold only it: materials and assignments with
// their dialogs, refusals, optional fields, newest first, forms kept, failures and markup as text.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import {
  doubleSubmit, expectEmptyDesk, expectFailedLoad, expectMessage, expectNoDialog, fieldValues, modalShown, reopenDesk,
  rowsOnceShown, shownRows, staffAtDesk, submitDialog, withFailingTrigger,
} from './desks-support.js';

const app = useApp();
let school;

const materialsList = 'materialListContainer';
const assignmentsList = 'assignmentListContainer';
const rows = (table) => app.db(`SELECT * FROM ${table} WHERE school_id = ${school.schoolId} ORDER BY id;`);

app.test('the LMS keeper starts with empty lists', async ({ page }) => {
  school = await staffAtDesk(app, { role: 'teacher', permissions: '["dashboard","lms"]', navId: 'navLms', container: materialsList });
  await expectEmptyDesk(page, { notes: { [materialsList]: 'No materials.', [assignmentsList]: 'No assignments.' } });
  assert.equal(await page.textContent('.dash-header h2'), 'Materials & Assignments');
});

app.test('materials: class and title required; description optional; the form kept; markup as text', async ({ page }) => {
  for (const fields of [{ matClass: ' ', matTitle: 'Cells' }, { matClass: '8-A', matTitle: '  ' }]) {
    await submitDialog(page, { open: (await modalShown(page, 'materialModalOverlay')) ? undefined : 'openAddMaterial', form: 'materialForm', fields });
    await expectMessage(page, 'Class and title required.');
  }
  assert.deepEqual(rows('lms_materials'), []);
  await submitDialog(page, { form: 'materialForm', fields: { matClass: ' 8-A ', matTitle: ' <b>Cells</b> ', matDesc: '  ' } });
  await page.waitForFunction(() => document.getElementById('materialModalOverlay').hidden);
  await expectNoDialog(page);
  const [stored] = rows('lms_materials');
  assert.deepEqual([stored.class_label, stored.title, stored.description], ['8-A', '<b>Cells</b>', null]);
  assert.deepEqual(await rowsOnceShown(page, materialsList, 1), [['8-A', '<b>Cells</b>', '—']]);
  assert.equal(await page.locator(`#${materialsList} td b`).count(), 0);

  await page.click('#openAddMaterial');
  assert.deepEqual(await fieldValues(page, ['matClass', 'matTitle', 'matDesc']), [' 8-A ', ' <b>Cells</b> ', '  ']);
  await page.fill('#matTitle', 'Photosynthesis');
  await page.fill('#matDesc', ' Read ch. 4 ');
  await doubleSubmit(page, 'materialForm');
  await page.waitForFunction(() => document.getElementById('materialModalOverlay').hidden);
  assert.equal(rows('lms_materials').length, 2);
  app.db(`UPDATE lms_materials SET created_at = '2020-01-01 00:00:00' WHERE title = '<b>Cells</b>';`);
  await reopenDesk(page, 'navLms', materialsList);
  assert.deepEqual(await shownRows(page, materialsList), [['8-A', 'Photosynthesis', 'Read ch. 4'], ['8-A', '<b>Cells</b>', '—']]);
});

app.test('assignments: status open, due date or "—"; a failed insert keeps the dialog', async ({ page }) => {
  await submitDialog(page, { open: 'openAddAssignment', form: 'assignmentForm', fields: { asgClass: '9-B', asgTitle: 'Essay', asgDue: '' } });
  await page.waitForFunction(() => document.getElementById('assignmentModalOverlay').hidden);
  await submitDialog(page, { open: 'openAddAssignment', form: 'assignmentForm', fields: { asgTitle: 'Lab report', asgDue: '2027-01-15' } });
  await page.waitForFunction(() => document.getElementById('assignmentModalOverlay').hidden);
  assert.deepEqual(rows('lms_assignments').map((a) => [a.class_label, a.title, a.due_date, a.status]), [
    ['9-B', 'Essay', null, 'open'], ['9-B', 'Lab report', '2027-01-15', 'open'],
  ]);
  app.db(`UPDATE lms_assignments SET created_at = '2020-01-01 00:00:00' WHERE title = 'Essay';`);
  await reopenDesk(page, 'navLms', materialsList);
  assert.deepEqual(await shownRows(page, assignmentsList), [['9-B', 'Lab report', '2027-01-15', 'open'], ['9-B', 'Essay', '—', 'open']]);

  await withFailingTrigger(app, { table: 'lms_assignments', event: 'INSERT', message: 'term <over>' }, async () => {
    await submitDialog(page, { open: 'openAddAssignment', form: 'assignmentForm', fields: { asgClass: '9-B', asgTitle: 'Blocked' } });
    const shown = await expectMessage(page, 'ERROR: "term <over>"');
    assert.equal(shown.elementsInside, 0);
  });
  assert.equal(await modalShown(page, 'assignmentModalOverlay'), true);
  assert.equal(await page.inputValue('#asgTitle'), 'Blocked');
  await page.click('#cancelAssignmentModal');
  assert.equal(rows('lms_assignments').length, 2);
});

app.test('a failed load shows the error in the materials column', async ({ page }) => {
  await expectFailedLoad(app, { table: 'lms_assignments', navId: 'navLms', container: materialsList });
  assert.deepEqual(app.pageErrors, []);
});
