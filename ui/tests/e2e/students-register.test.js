// The students register in the bundled interface: adding, editing, searching, filtering and
// deleting pupils, the refusals, bad input shown as typed, and writes that stay in their school.
import assert from 'node:assert/strict';

import { recordsSql } from '../../../bench/records_data.mjs';
import { useApp } from './fixture.js';
import {
  expectMessage, expectNoDialog, expectRegisterSavesOfGoneRecords, expectSuccess, fillFields, listNote, modalShown, otherSchool, schoolAt,
  secondWindow, selectOptions, shownRows, sqlText, syncMarks, waitForList,
} from './records-support.js';

const app = useApp();
let school;

const container = 'studentListContainer';
const texts = {
  required: 'Full Name and Class are required fields.',
  added: 'Student added successfully.',
  updated: 'Student record updated successfully.',
  deleted: 'Student record deleted successfully.',
  gone: 'This student record no longer exists (it was deleted elsewhere), so nothing was saved.',
  empty: 'No students found. Click "+ ADD STUDENT" to create one.',
};

const studentRows = () => app.db(`SELECT * FROM students WHERE school_id = ${school.schoolId} ORDER BY id;`);

async function addStudent(fields) {
  await app.page.click('#openAddStudent');
  await fillFields(app.page, fields);
  await app.page.click('#studentForm button[type="submit"]');
}

function seed(rows) {
  const values = rows.map(([name, cls, section, roll]) => `(${school.schoolId}, ${sqlText(name)}, ${sqlText(cls)}, ${sqlText(section)}, ${sqlText(roll)})`);
  app.db(`INSERT INTO students (school_id, full_name, class, section, roll_number) VALUES ${values.join(', ')};`);
}

async function reopen() {
  await app.page.click('#navDashboard');
  await app.page.waitForSelector('.dash-grid');
  await app.page.click('#navStudents');
  await waitForList(app.page, container);
}

app.test('an empty school shows its note; a student added with only name and class keeps NULLs and schedules a sync', async ({ page }) => {
  school = await schoolAt(app, 'navStudents', container);
  assert.equal(await listNote(page, container), texts.empty);
  assert.equal(await modalShown(page, 'studentModalOverlay'), false);

  app.db(`DELETE FROM cloud_sync_queue WHERE school_id = ${school.schoolId};`);
  await addStudent({ fullName: '  Asha Rai ', studentClass: ' 08 ' });
  await expectSuccess(page, texts.added);
  assert.equal(await modalShown(page, 'studentModalOverlay'), false);

  const [row] = studentRows();
  assert.deepEqual(
    [row.full_name, row.class, row.section, row.roll_number, row.gender, row.date_of_birth, row.guardian_name, row.guardian_phone, row.address, row.status],
    ['Asha Rai', '08', null, null, null, null, null, null, null, 'active'],
  );
  assert.deepEqual(await shownRows(page, container), [['Asha Rai', '08', '—', '—', 'ACTIVE', 'EDITDEL']]);
  assert.ok(syncMarks(app, school.schoolId) > 0, 'a successful write marks the school for sync');
  assert.deepEqual(await selectOptions(page, 'classFilter'), [['', 'ALL CLASSES'], ['08', 'Class 08']]);
});

app.test('names of spaces only and an empty class are refused; the modal keeps what was typed', async ({ page }) => {
  const before = studentRows().length;
  for (const fields of [{ fullName: '    ', studentClass: '8' }, { fullName: 'Bina', studentClass: '   ' }]) {
    await addStudent(fields);
    await expectMessage(page, texts.required);
    assert.equal(await modalShown(page, 'studentModalOverlay'), true);
    assert.equal(await page.inputValue('#studentClass'), fields.studentClass);
    await page.click('#cancelStudentModal');
  }
  assert.equal(studentRows().length, before);
});

app.test('markup, quotes, right-to-left and very long texts are stored and shown exactly as typed', async ({ page }) => {
  const hostile = '<img src=x onerror="window.__pwned=1">&amp; "Ram" \'O\'Neil\'';
  const rtl = 'مريم العلي';
  const long = 'L'.repeat(10000);
  await addStudent({ fullName: hostile, studentClass: '<b>9</b>', section: '"A"', guardianName: rtl, address: long, gender: 'Female', dob: '2012-02-29' });
  await expectSuccess(page, texts.added);
  const stored = studentRows().find((r) => r.full_name === hostile);
  assert.ok(stored, 'the name is stored as typed');
  assert.deepEqual([stored.class, stored.section, stored.guardian_name, stored.address.length, stored.gender, stored.date_of_birth], ['<b>9</b>', '"A"', rtl, 10000, 'Female', '2012-02-29']);
  const shown = (await shownRows(page, container)).find((cells) => cells[0] === hostile);
  assert.deepEqual(shown.slice(0, 2), [hostile, '<b>9</b> - "A"']);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.equal(await page.locator(`#${container} img`).count(), 0);

  // The edit form is filled from the loaded row, not from the markup.
  await page.click(`tr[data-student-id="${stored.id}"] .edit-student-btn`);
  assert.equal(await page.textContent('#studentModalTitle'), 'EDIT STUDENT');
  assert.deepEqual(
    await Promise.all(['fullName', 'studentClass', 'section', 'guardianName', 'gender', 'dob'].map((id) => page.inputValue(`#${id}`))),
    [hostile, '<b>9</b>', '"A"', rtl, 'Female', '2012-02-29'],
  );
  assert.equal((await page.inputValue('#address')).length, 10000);
  await page.click('#cancelStudentModal');
});

app.test('filter options sort by code units and search matches name or roll number', async ({ page }) => {
  app.db(`DELETE FROM students WHERE school_id = ${school.schoolId};`);
  seed([
    ['Kiran 12', '9', 'B', '7'], ['Bishal', '10', 'A', '112'], ['Chandra', '8', null, '12'],
    ['Dipa', '8', 'a', '3'], ['Zoe', '10', 'A', null],
  ]);
  await reopen();
  assert.deepEqual(await selectOptions(page, 'classFilter'), [['', 'ALL CLASSES'], ['10', 'Class 10'], ['8', 'Class 8'], ['9', 'Class 9']]);
  assert.deepEqual(await selectOptions(page, 'sectionFilter'), [['', 'ALL SECTIONS'], ['A', 'Section A'], ['B', 'Section B'], ['a', 'Section a']]);
  // Load order: class, section (missing first), name, compared as text.
  assert.deepEqual((await shownRows(page, container)).map((r) => r[0]), ['Bishal', 'Zoe', 'Chandra', 'Dipa', 'Kiran 12']);
  assert.deepEqual((await shownRows(page, container)).map((r) => r[1]), ['10 - A', '10 - A', '8', '8 - a', '9 - B']);

  const cases = [
    [{ search: ' 12 ' }, ['Bishal', 'Chandra', 'Kiran 12']],
    [{ search: 'KIRAN' }, ['Kiran 12']],
    [{ search: '', cls: '8' }, ['Chandra', 'Dipa']],
    [{ search: '', section: 'a' }, ['Dipa']],
    [{ search: '12', cls: '10', section: 'A' }, ['Bishal']],
  ];
  for (const [{ search, cls = '', section = '' }, names] of cases) {
    await page.fill('#studentSearch', search);
    await page.selectOption('#classFilter', cls);
    await page.selectOption('#sectionFilter', section);
    assert.deepEqual((await shownRows(page, container)).map((r) => r[0]), names, JSON.stringify({ search, cls, section }));
  }
  await page.fill('#studentSearch', 'nobody');
  assert.equal(await listNote(page, container), texts.empty);
});

app.test('after a save the filters return to ALL while the search text stays and still applies', async ({ page }) => {
  await page.fill('#studentSearch', 'i');
  await page.selectOption('#classFilter', '8');
  await page.selectOption('#sectionFilter', '');
  assert.deepEqual((await shownRows(page, container)).map((r) => r[0]), ['Dipa']);
  await addStudent({ fullName: 'Nisha', studentClass: '7' });
  await expectSuccess(page, texts.added);
  assert.equal(await page.inputValue('#classFilter'), '');
  assert.equal(await page.inputValue('#sectionFilter'), '');
  assert.equal(await page.inputValue('#studentSearch'), 'i');
  assert.deepEqual((await shownRows(page, container)).map((r) => r[0]), ['Bishal', 'Nisha', 'Dipa', 'Kiran 12']);
  await page.fill('#studentSearch', '');
});

app.test('editing saves every field, clearing one stores NULL; a double click on SAVE adds one student', async ({ page }) => {
  const dipa = studentRows().find((r) => r.full_name === 'Dipa');
  await page.click(`tr[data-student-id="${dipa.id}"] .edit-student-btn`);
  await fillFields(page, { fullName: 'Dipa Rai', section: '', rollNumber: '', guardianPhone: '9800000001' });
  await page.click('#studentForm button[type="submit"]');
  await expectSuccess(page, texts.updated);
  const edited = studentRows().find((r) => r.id === dipa.id);
  assert.deepEqual([edited.full_name, edited.section, edited.roll_number, edited.guardian_phone], ['Dipa Rai', null, null, '9800000001']);

  const before = studentRows().length;
  await page.click('#openAddStudent');
  await fillFields(page, { fullName: 'Twice Clicked', studentClass: '5' });
  await page.dblclick('#studentForm button[type="submit"]');
  await expectSuccess(page, texts.added);
  await page.waitForTimeout(300);
  await expectNoDialog(page);
  assert.equal(studentRows().filter((r) => r.full_name === 'Twice Clicked').length, 1);
  assert.equal(studentRows().length, before + 1);
});

app.test('delete asks first; CANCEL keeps the student, DELETE removes it', async ({ page }) => {
  const zoe = studentRows().find((r) => r.full_name === 'Zoe');
  await page.click(`tr[data-student-id="${zoe.id}"] .delete-student-btn`);
  assert.equal(await modalShown(page, 'deleteConfirmOverlay'), true);
  await page.click('#cancelDelete');
  assert.equal(await modalShown(page, 'deleteConfirmOverlay'), false);
  assert.ok(studentRows().some((r) => r.id === zoe.id));

  await page.click(`tr[data-student-id="${zoe.id}"] .delete-student-btn`);
  await page.click('#confirmDelete');
  await expectSuccess(page, texts.deleted);
  assert.equal(await modalShown(page, 'deleteConfirmOverlay'), false);
  assert.ok(!studentRows().some((r) => r.id === zoe.id));
  assert.ok(!(await shownRows(page, container)).some((r) => r[0] === 'Zoe'));
});

app.test("an id forged in the page for another school's student changes nothing", async ({ page }) => {
  const otherId = otherSchool(app);
  app.db(`INSERT INTO students (school_id, full_name, class) VALUES (${otherId}, 'Not Yours', '3');`);
  const [foreign] = app.db(`SELECT id FROM students WHERE school_id = ${otherId};`);

  const mine = studentRows()[0];
  await page.click(`tr[data-student-id="${mine.id}"] .edit-student-btn`);
  await page.evaluate((id) => (document.getElementById('studentId').value = String(id)), foreign.id);
  await fillFields(page, { fullName: 'Hijacked' });
  await page.click('#studentForm button[type="submit"]');
  // A row that is not the school's matches nothing: no record of this school has that id.
  await expectMessage(page, texts.gone, 'error');

  await page.evaluate((id) => (document.querySelector('.delete-student-btn').dataset.id = String(id)), foreign.id);
  await page.click('.delete-student-btn');
  await page.click('#confirmDelete');
  await expectSuccess(page, texts.deleted);

  assert.deepEqual(app.db(`SELECT full_name FROM students WHERE id = ${foreign.id};`), [{ full_name: 'Not Yours' }]);
  assert.equal(studentRows().filter((r) => r.full_name === 'Hijacked').length, 0);
  assert.deepEqual(app.pageErrors, []);
});

app.test('a long list is drawn as it scrolls; search and filters reach rows not drawn yet', async ({ page }) => {
  app.db(`DELETE FROM students WHERE school_id = ${school.schoolId};`);
  app.db(recordsSql(school.schoolId, { students: 450, teachers: 0 }));
  await reopen();
  const inLoadOrder = app.db(`SELECT full_name, class, roll_number FROM students WHERE school_id = ${school.schoolId} ORDER BY class, section, full_name;`);
  const shownNames = async () => (await shownRows(page, container)).map((r) => r[0]);
  const waitForShown = (names) =>
    page.waitForFunction(
      ({ id, expected }) => {
        const rows = [...document.querySelectorAll(`#${id} tbody tr`)].filter((tr) => !tr.closest('[hidden]'));
        return JSON.stringify(rows.map((tr) => tr.cells[0].textContent)) === JSON.stringify(expected);
      },
      { id: container, expected: names },
    );

  const searched = inLoadOrder.filter((r) => r.full_name.includes('449') || r.roll_number.includes('449')).map((r) => r.full_name);
  assert.ok(searched.length >= 1);
  await page.fill('#studentSearch', '449');
  await waitForShown(searched);

  await page.fill('#studentSearch', '');
  await page.selectOption('#classFilter', '9');
  await waitForShown(inLoadOrder.filter((r) => r.class === '9').map((r) => r.full_name));

  await page.selectOption('#classFilter', '');
  const last = inLoadOrder.at(-1).full_name;
  await page.evaluate(() => document.querySelector('.dash-main').scrollTo(0, 1e9));
  await page.waitForFunction(
    ({ id, name }) => [...document.querySelectorAll(`#${id} tbody tr`)].some((tr) => tr.cells[0].textContent === name),
    { id: container, name: last },
  );
  // Scrolling through the whole list, as a user would, draws every row, in load order.
  await page.evaluate(() => document.querySelector('.dash-main').scrollTo(0, 0));
  await page.evaluate(async () => {
    const main = document.querySelector('.dash-main');
    for (let y = 0; y <= main.scrollHeight; y += main.clientHeight / 2) {
      main.scrollTo(0, y);
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    }
  });
  assert.deepEqual(await shownNames(), inLoadOrder.map((r) => r.full_name));
  assert.deepEqual(app.pageErrors, []);
});

app.test('an edit shows the stored row; one that changes the list order shows the list in its new order', async ({ page }) => {
  app.db(`DELETE FROM students WHERE school_id = ${school.schoolId};`);
  seed([['Anu', '5', 'A', '1'], ['Bina', '5', 'A', '2'], ['Chet', '6', 'A', '3']]);
  await reopen();
  const [anu] = studentRows();
  // The row is shown as stored (trimmed, empty roll number as a dash), in its place.
  await page.click(`tr[data-student-id="${anu.id}"] .edit-student-btn`);
  await fillFields(page, { rollNumber: '  ', guardianPhone: ' 9800000009 ' });
  await page.click('#studentForm button[type="submit"]');
  await expectSuccess(page, texts.updated);
  assert.deepEqual((await shownRows(page, container)).map((r) => r.slice(0, 4)), [
    ['Anu', '5 - A', '—', '9800000009'], ['Bina', '5 - A', '2', '—'], ['Chet', '6 - A', '3', '—'],
  ]);
  // A new class moves the row where a fresh load puts it.
  await page.click(`tr[data-student-id="${anu.id}"] .edit-student-btn`);
  await fillFields(page, { studentClass: '7' });
  await page.click('#studentForm button[type="submit"]');
  await expectSuccess(page, texts.updated);
  assert.deepEqual((await shownRows(page, container)).map((r) => r.slice(0, 2)), [['Bina', '5 - A'], ['Chet', '6 - A'], ['Anu', '7 - A']]);
  assert.deepEqual(await selectOptions(page, 'classFilter'), [['', 'ALL CLASSES'], ['5', 'Class 5'], ['6', 'Class 6'], ['7', 'Class 7']]);
});

app.test('a list that cannot be read shows the error text in its place', async ({ page }) => {
  app.db('ALTER TABLE students RENAME TO students_away;');
  try {
    await page.click('#navDashboard');
    await page.waitForSelector('.dash-grid');
    await page.click('#navStudents');
    await page.waitForSelector(`#${container} .list-failure`);
    const shown = await listNote(page, container);
    assert.match(shown, /^Error loading students: .*no such table: students/);
    assert.doesNotMatch(shown, /\{\}/);
    assert.deepEqual(await shownRows(page, container), []);
  } finally {
    app.db('ALTER TABLE students_away RENAME TO students;');
  }
  await reopen();
  assert.ok((await shownRows(page, container)).length > 0);
  assert.deepEqual(app.pageErrors, []);
});

/** Scrolls the page through the whole list, as a user would, so every chunk is drawn; answers the shown rows. */
async function shownAfterScrolling(page) {
  await page.evaluate(async () => {
    const main = document.querySelector('.dash-main');
    for (let y = 0; y <= main.scrollHeight; y += main.clientHeight / 2) {
      main.scrollTo(0, y);
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    }
    main.scrollTo(0, 0);
  });
  return shownRows(page, container);
}

app.test('an add lists its row where a fresh load lists it; a delete takes its row off the drawn list in place', async ({ page }) => {
  app.db(`DELETE FROM students WHERE school_id = ${school.schoolId};`);
  app.db(recordsSql(school.schoolId, { students: 450, teachers: 0 }));
  // In SQLite's order a fullwidth letter comes before an emoji; in UTF-16 code units after it.
  seed([['\u{1f600} Smile', '5', 'B', '9001']]);
  await reopen();
  const names = (rows) => rows.map((r) => r[0]);
  const inLoadOrder = (where = '1') =>
    app.db(`SELECT full_name FROM students WHERE school_id = ${school.schoolId} AND ${where} ORDER BY class, section, full_name;`).map((r) => r.full_name);
  await page.fill('#studentSearch', '900');
  await page.selectOption('#classFilter', '5');
  const cases = [
    { fullName: '\uff21nu 9002', studentClass: '5', section: 'B' },
    { fullName: 'Aaa First 9003', studentClass: '1', section: 'A' },
    { fullName: 'Zed Last 9004', studentClass: '99' },
  ];
  for (const fields of cases) {
    await addStudent(fields);
    await expectSuccess(page, texts.added);
    assert.equal(await page.inputValue('#classFilter'), '');
    assert.equal(await page.inputValue('#studentSearch'), '900');
    assert.deepEqual(names(await shownAfterScrolling(page)), inLoadOrder("(full_name LIKE '%900%' OR roll_number LIKE '%900%')"), fields.fullName);
  }
  assert.ok((await selectOptions(page, 'classFilter')).some(([value]) => value === '99'), 'a new class gets its option');

  await page.fill('#studentSearch', '');
  assert.deepEqual(names(await shownAfterScrolling(page)), inLoadOrder());
  const gone = app.db(`SELECT id, full_name FROM students WHERE school_id = ${school.schoolId} AND full_name IN ('\uff21nu 9002', 'Aaa First 9003');`);
  // A row the deletes leave alone: a reload would draw it anew.
  await page.evaluate((goneIds) => {
    const kept = [...document.querySelectorAll('#studentListContainer tbody tr')].find((tr) => !goneIds.includes(Number(tr.dataset.studentId)));
    kept.dataset.kept = 'yes';
  }, gone.map((g) => g.id));
  for (const { id } of gone) {
    await page.click(`tr[data-student-id="${id}"] .delete-student-btn`);
    await page.click('#confirmDelete');
    await expectSuccess(page, texts.deleted);
  }
  assert.deepEqual(names(await shownAfterScrolling(page)), inLoadOrder());
  assert.ok(!names(await shownRows(page, container)).some((name) => gone.some((g) => g.full_name === name)));
  assert.equal(await page.locator('tr[data-kept="yes"]').count(), 1, 'the deletes changed the list in place, it was not drawn again');
  assert.deepEqual(app.pageErrors, []);
});

app.test('deleting the last student shows the empty note; adding one again shows the list', async ({ page }) => {
  app.db(`DELETE FROM students WHERE school_id = ${school.schoolId};`);
  seed([['Only One', '3', 'A', '1']]);
  await reopen();
  const [only] = studentRows();
  await page.click(`tr[data-student-id="${only.id}"] .delete-student-btn`);
  await page.click('#confirmDelete');
  await expectSuccess(page, texts.deleted);
  assert.equal(await listNote(page, container), texts.empty);
  assert.deepEqual(await shownRows(page, container), []);
  assert.deepEqual(await selectOptions(page, 'classFilter'), [['', 'ALL CLASSES']]);

  await addStudent({ fullName: 'Next One', studentClass: '4' });
  await expectSuccess(page, texts.added);
  assert.deepEqual(await shownRows(page, container), [['Next One', '4', '—', '—', 'ACTIVE', 'EDITDEL']]);
  assert.deepEqual(await selectOptions(page, 'classFilter'), [['', 'ALL CLASSES'], ['4', 'Class 4']]);
});

app.test('a save of a pupil deleted meanwhile, in another window or on another computer, says so and stores nothing', async ({ page }) => {
  app.db(`DELETE FROM students WHERE school_id = ${school.schoolId};`);
  seed([['Anu', '5', 'A', '1'], ['Bina', '5', 'A', '2'], ['Chet', '6', 'A', '3']]);
  await reopen();
  const other = await secondWindow(app, school, 'navStudents', container);
  try {
    await expectRegisterSavesOfGoneRecords(app, other, {
      page, schoolId: school.schoolId, kind: 'student', table: 'students', overlay: 'studentModalOverlay', form: 'studentForm',
      confirmDelete: 'confirmDelete', deleted: texts.deleted, gone: texts.gone, fields: (name) => ({ fullName: `${name} Edited`, studentClass: '9' }),
    }, ['Anu', 'Bina']);
  } finally {
    await other.close();
  }
  assert.deepEqual((await shownRows(page, container)).map((r) => r[0]), ['Chet']);
  assert.deepEqual(app.pageErrors, []);
});
