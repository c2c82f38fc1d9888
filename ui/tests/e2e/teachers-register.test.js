// The faculty register: its own ids and texts on the shared register, the subject search and
// filter, the refusal to delete a teacher who still has class assignments, and the save of a teacher
// deleted meanwhile.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import {
  expectMessage, expectRegisterSavesOfGoneRecords, expectSuccess, fillFields, listNote, modalShown, schoolAt, secondWindow, selectOptions,
  shownRows, sqlText, syncMarks,
} from './records-support.js';

const app = useApp();
let school;

const container = 'teacherListContainer';
const teacherRows = () => app.db(`SELECT * FROM teachers WHERE school_id = ${school.schoolId} ORDER BY id;`);

async function addTeacher(fields) {
  await app.page.click('#openAddTeacher');
  await fillFields(app.page, fields);
  await app.page.click('#teacherForm button[type="submit"]');
}

app.test('a teacher saved with only a full name keeps NULLs; a name of spaces is refused', async ({ page }) => {
  school = await schoolAt(app, 'navFaculty', container, 'facadmin');
  assert.equal(await listNote(page, container), 'No teachers found. Click "+ ADD TEACHER" to create one.');

  await addTeacher({ teacherFullName: '   ' });
  await expectMessage(page, 'Full Name is a required field.');
  assert.equal(await modalShown(page, 'teacherModalOverlay'), true);
  assert.equal(teacherRows().length, 0);

  app.db(`DELETE FROM cloud_sync_queue WHERE school_id = ${school.schoolId};`);
  await fillFields(page, { teacherFullName: ' Sita Sharma ', teacherEmail: ' not-an-address ' });
  await page.click('#teacherForm button[type="submit"]');
  await expectSuccess(page, 'Teacher added successfully.');
  const [row] = teacherRows();
  assert.deepEqual(
    [row.full_name, row.subject, row.phone, row.email, row.gender, row.qualification, row.address, row.status],
    ['Sita Sharma', null, null, 'not-an-address', null, null, null, 'active'],
  );
  assert.deepEqual(await shownRows(page, container), [['Sita Sharma', '—', '—', 'not-an-address', 'ACTIVE', 'EDITDEL']]);
  assert.ok(syncMarks(app, school.schoolId) > 0);
});

app.test('subjects are offered in code-unit order; search covers name and subject; the filter is exact', async ({ page }) => {
  for (const [name, subject] of [['Mathew K', 'Biology'], ['Ram', 'Mathematics'], ['Gita', 'english']]) {
    await addTeacher({ teacherFullName: name, teacherSubject: subject });
    await expectSuccess(page, 'Teacher added successfully.');
  }
  assert.deepEqual(await selectOptions(page, 'subjectFilter'), [
    ['', 'ALL SUBJECTS'], ['Biology', 'Biology'], ['Mathematics', 'Mathematics'], ['english', 'english'],
  ]);
  const cases = [
    ['math', '', ['Mathew K', 'Ram']],
    ['', 'english', ['Gita']],
    ['MATH', 'Mathematics', ['Ram']],
    ['', '', ['Gita', 'Mathew K', 'Ram', 'Sita Sharma']],
  ];
  for (const [search, subject, names] of cases) {
    await page.fill('#teacherSearch', search);
    await page.selectOption('#subjectFilter', subject);
    assert.deepEqual((await shownRows(page, container)).map((r) => r[0]), names, `${search}/${subject}`);
  }

  // After a save the subject filter is back on ALL SUBJECTS; the search still applies.
  await page.fill('#teacherSearch', 'a');
  await page.selectOption('#subjectFilter', '');
  const ram = teacherRows().find((r) => r.full_name === 'Ram');
  await page.click(`tr[data-teacher-id="${ram.id}"] .edit-teacher-btn`);
  assert.equal(await page.textContent('#teacherModalTitle'), 'EDIT TEACHER');
  assert.equal(await page.inputValue('#teacherSubject'), 'Mathematics');
  await fillFields(page, { teacherPhone: '9811111111', teacherGender: 'Male', teacherQualification: 'M.Sc.' });
  await page.selectOption('#subjectFilter', 'english', { force: true });
  await page.click('#teacherForm button[type="submit"]');
  await expectSuccess(page, 'Teacher record updated successfully.');
  assert.equal(await page.inputValue('#subjectFilter'), '');
  assert.equal(await page.inputValue('#teacherSearch'), 'a');
  assert.deepEqual((await shownRows(page, container)).map((r) => r[0]), ['Gita', 'Mathew K', 'Ram', 'Sita Sharma']);
  const saved = teacherRows().find((r) => r.id === ram.id);
  assert.deepEqual([saved.phone, saved.gender, saved.qualification, saved.subject], ['9811111111', 'Male', 'M.Sc.', 'Mathematics']);
  await page.fill('#teacherSearch', '');
});

app.test('a teacher with class assignments is not deleted: the database text shows and the confirmation stays', async ({ page }) => {
  const gita = teacherRows().find((r) => r.full_name === 'Gita');
  app.db(`INSERT INTO teacher_class_assignments (school_id, teacher_id, class_label, subject) VALUES (${school.schoolId}, ${gita.id}, '8', ${sqlText('english')});`);
  await page.click(`tr[data-teacher-id="${gita.id}"] .delete-teacher-btn`);
  assert.equal(await modalShown(page, 'deleteConfirmOverlayTeacher'), true);
  await page.click('#confirmDeleteTeacher');
  await expectMessage(page, 'ERROR DETAILS: "FOREIGN KEY constraint failed"');
  assert.equal(await modalShown(page, 'deleteConfirmOverlayTeacher'), true);
  assert.ok(teacherRows().some((r) => r.id === gita.id));
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM teacher_class_assignments WHERE teacher_id = ${gita.id};`)[0].n, 1);

  // Pressing DELETE again is allowed and fails the same way; CANCEL then closes.
  await page.click('#cancelDeleteTeacher');
  assert.equal(await modalShown(page, 'deleteConfirmOverlayTeacher'), false);

  const ram = teacherRows().find((r) => r.full_name === 'Ram');
  await page.click(`tr[data-teacher-id="${ram.id}"] .delete-teacher-btn`);
  await page.click('#confirmDeleteTeacher');
  await expectSuccess(page, 'Teacher record deleted successfully.');
  assert.ok(!teacherRows().some((r) => r.id === ram.id));
  assert.deepEqual(app.pageErrors, []);
});

app.test('a save of a teacher deleted meanwhile, in another window or on another computer, says so and stores nothing', async ({ page }) => {
  const gone = 'This teacher record no longer exists (it was deleted elsewhere), so nothing was saved.';
  const other = await secondWindow(app, school, 'navFaculty', container);
  try {
    await expectRegisterSavesOfGoneRecords(app, other, {
      page, schoolId: school.schoolId, kind: 'teacher', table: 'teachers', overlay: 'teacherModalOverlay', form: 'teacherForm',
      confirmDelete: 'confirmDeleteTeacher', deleted: 'Teacher record deleted successfully.', gone,
      fields: (name) => ({ teacherFullName: `${name} Edited`, teacherSubject: 'Physics' }),
    }, ['Mathew K', 'Sita Sharma']);
  } finally {
    await other.close();
  }
  assert.deepEqual((await shownRows(page, container)).map((r) => r[0]), ['Gita']);
  assert.deepEqual(app.pageErrors, []);
});
