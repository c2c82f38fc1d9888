// Correcting the timetable by hand: a cell edit keeps the slot's teacher, a cell with no stored
// slot inserts one without a teacher, the break cannot be edited; CLEAR asks first, and a failed
// clear or edit is reported instead of passing for success; a class filter that vanished; a cell
// typed after the week changed in another window.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { secondWindow } from './records-support.js';
import { closeMessages, expectMessage, openDialogs, waitForDialogs } from './signin-support.js';
import {
  afterRedraw, cell, openSchedule, scheduleView, seed, signedInSchool, storedSlots, watchSyncMarks, workedExample,
} from './schedule-support.js';

const app = useApp();
let school;

/** The stored slot of class label, day and period (section aside). */
function slotAt(label, day, period) {
  return app.db(`SELECT * FROM timetable_slots WHERE school_id = ${school.id} AND class_label = '${label}' AND day_of_week = ${day} AND period_index = ${period};`);
}

/** Types the text into a cell and leaves it with Tab, then waits for the grid to be redrawn. */
async function typeInto(page, locator, text) {
  await afterRedraw(page, async () => {
    await locator.fill(text);
    await locator.press('Tab');
  });
}

app.test('a cell edit saves the subject before the dot and keeps the teacher', async ({ page }) => {
  school = await signedInSchool(app, 'tteditor');
  seed(app, school.id, workedExample);
  await openSchedule(page);
  await page.click('#ttGenerateBtn');
  await waitForDialogs(page);
  await closeMessages(page);

  const cases = [
    ['Physics · Ben Joy', 'Physics', 'Physics · Asha Rao'],
    ['  Chemistry  ', 'Chemistry', 'Chemistry · Asha Rao'],
    ['· Library', '· Library', '· Library · Asha Rao'],
    ['', '', ' · Asha Rao'],
  ];
  const marks = watchSyncMarks(page);
  for (const [typed, subject, shown] of cases) {
    await marks.settle();
    await typeInto(page, cell(page, '5-A', 0, 0), typed);
    const [row] = slotAt('5', 0, 0);
    assert.deepEqual([row.subject, row.teacher_id], [subject, 1], typed);
    assert.equal(await cell(page, '5-A', 0, 0).inputValue(), shown, typed);
    assert.ok(await marks.marked(), `${typed}: the edit schedules a sync`);
  }
  marks.stop();
  assert.deepEqual(await openDialogs(page), []);
  assert.equal(storedSlots(app, school.id).length, 50);

  // The break cell is read-only: typing changes nothing.
  const breakCell = cell(page, '5-A', 0, 3);
  assert.equal(await breakCell.getAttribute('readonly'), '');
  await breakCell.click();
  await page.keyboard.type('Maths');
  await page.keyboard.press('Tab');
  assert.equal(await breakCell.inputValue(), 'Break');
  assert.equal(slotAt('5', 0, 3)[0].subject, 'Break');
});

app.test('typing on into the next cell while the last one saves loses nothing', async ({ page }) => {
  await cell(page, '6', 0, 0).fill('Geography');
  await page.keyboard.press('Tab');
  // Already in P2 while P1 saves and the grid is drawn again.
  await page.keyboard.type('History');
  await page.waitForFunction(() => document.activeElement?.dataset?.period === '1');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => document.activeElement?.dataset?.period === '2');
  for (let tries = 0; slotAt('6', 0, 1)[0].subject !== 'History' && tries < 50; tries += 1) await page.waitForTimeout(100);
  assert.deepEqual([slotAt('6', 0, 0)[0].subject, slotAt('6', 0, 1)[0].subject], ['Geography', 'History']);
  assert.deepEqual([slotAt('6', 0, 0)[0].teacher_id, slotAt('6', 0, 1)[0].teacher_id], [1, 1]);
});

app.test('a cell with no stored slot inserts one without a teacher', async ({ page }) => {
  app.db(`DELETE FROM timetable_slots WHERE school_id = ${school.id} AND class_label = '5' AND day_of_week = 2 AND period_index = 1;`);
  await page.click('#navDashboard');
  await page.waitForSelector('.dash-grid');
  await openSchedule(page);
  await afterRedraw(page, () => page.selectOption('#dayFilter', '2'));
  assert.equal(await cell(page, '5-A', 2, 1).inputValue(), '');

  await typeInto(page, cell(page, '5-A', 2, 1), 'Art · Somebody');
  const inserted = slotAt('5', 2, 1);
  assert.equal(inserted.length, 1);
  assert.deepEqual(
    [inserted[0].section, inserted[0].period_label, inserted[0].subject, inserted[0].teacher_id],
    ['A', '09:00', 'Art', null],
  );
  assert.equal(await cell(page, '5-A', 2, 1).inputValue(), 'Art');
  assert.equal(storedSlots(app, school.id).length, 50);
});

app.test('a failed cell save is reported and schedules no sync', async ({ page }) => {
  app.db("CREATE TRIGGER tt_no_update BEFORE UPDATE ON timetable_slots BEGIN SELECT RAISE(ABORT, 'slot locked'); END;");
  const marks = watchSyncMarks(page);
  await marks.settle();
  try {
    await cell(page, '6', 2, 1).fill('History');
    await cell(page, '6', 2, 1).press('Enter');
    await expectMessage(page, 'ERROR: "slot locked"', 'error');
    assert.equal(slotAt('6', 2, 1)[0].subject, 'Maths');
    assert.equal(await marks.marked(1000), false);
  } finally {
    marks.stop();
    app.db('DROP TRIGGER tt_no_update;');
  }
});

app.test('CLEAR asks first: cancel keeps every slot; a failed delete is an error; then it clears', async ({ page }) => {
  await page.click('#ttClearBtn');
  const [question] = await waitForDialogs(page);
  assert.equal(question.message, 'Clear the entire weekly timetable?');
  assert.deepEqual(question.buttons.map((b) => b.label), ['CLEAR', 'ACKNOWLEDGE']);
  await closeMessages(page);
  assert.equal(storedSlots(app, school.id).length, 50);

  app.db("CREATE TRIGGER tt_no_delete BEFORE DELETE ON timetable_slots BEGIN SELECT RAISE(ABORT, 'kept by policy'); END;");
  const marks = watchSyncMarks(page);
  await marks.settle();
  try {
    await page.click('#ttClearBtn');
    await waitForDialogs(page);
    await page.click('.tessary-modal-btn-action');
    await expectMessage(page, 'ERROR: "kept by policy"', 'error');
    assert.equal(storedSlots(app, school.id).length, 50);
    assert.equal(await marks.marked(1000), false);
  } finally {
    app.db('DROP TRIGGER tt_no_delete;');
  }
  await marks.settle();

  await page.click('#ttClearBtn');
  await waitForDialogs(page);
  await page.click('.tessary-modal-btn-action');
  await expectMessage(page, 'Timetable cleared.', 'success');
  assert.deepEqual(storedSlots(app, school.id), []);
  assert.ok(await marks.marked());
  marks.stop();
  const view = await scheduleView(page);
  assert.deepEqual(
    [view.badge, view.badgeClass, view.conflicts, view.slotCount, view.fill, view.pills, view.firstRow, view.rows],
    ['NO CONFLICTS', 'status-pill live', [], '0', '0%', ['Empty grid'], 'No timetable yet — press AUTO GENERATE.', []],
  );
});

app.test('a class filter whose class vanished shows no class, an empty day list and 0 %', async ({ page }) => {
  await page.click('#ttGenerateBtn');
  await waitForDialogs(page);
  await closeMessages(page);
  await afterRedraw(page, () => page.selectOption('#ttClassFilter', '6'));
  app.db(`DELETE FROM teacher_class_assignments WHERE school_id = ${school.id} AND class_label = '6';`);
  await page.click('#ttGenerateBtn');
  await waitForDialogs(page);
  await closeMessages(page);
  const view = await scheduleView(page);
  assert.deepEqual(view.options, [['', 'All classes'], ['5-A', '5-A']]);
  assert.deepEqual([view.classChoice, view.rows, view.pills, view.slotCount, view.fill], [-1, [], ['Empty grid'], '0', '0%']);
  assert.match(view.firstRow, /^Showing: /);
  assert.deepEqual(app.pageErrors, []);
});

app.test('a cell typed after the week changed elsewhere goes into that class, day and period, or says it could not', async ({ page }) => {
  seed(app, school.id, { assignments: [[1, '6', null, '']] });
  await page.click('#navDashboard');
  await page.waitForSelector('.dash-grid');
  await openSchedule(page);
  await page.click('#ttGenerateBtn');
  await waitForDialogs(page);
  await closeMessages(page);
  const other = await secondWindow(app, { code: school.code, username: 'tteditor' }, 'navSchedule', 'ttWeeklyBody');
  const generateThere = async () => {
    await other.page.click('#ttGenerateBtn');
    await waitForDialogs(other.page);
    await closeMessages(other.page);
  };
  const gone = (where) => `This slot no longer exists (the timetable was generated again or cleared elsewhere), so nothing was saved for ${where}.`;
  const cases = [
    {
      what: 'the week generated again: the slot is there under a new id',
      change: generateThere,
      key: '5-A', label: '5', typed: 'Physics', shown: 'Physics · Asha Rao', stored: [['Physics', 1]], message: null,
    },
    {
      what: 'the week generated again without the class',
      change: async () => {
        app.db(`DELETE FROM teacher_class_assignments WHERE school_id = ${school.id} AND class_label = '6';`);
        await generateThere();
      },
      key: '6', label: '6', typed: 'History', shown: null, stored: [], message: gone('6, Mon 08:00'),
    },
    {
      what: 'the week cleared',
      change: async () => {
        await other.page.click('#ttClearBtn');
        await waitForDialogs(other.page);
        await other.page.click('.tessary-modal-btn-action');
        await expectMessage(other.page, 'Timetable cleared.', 'success');
      },
      key: '5-A', label: '5', typed: 'Chemistry', shown: null, stored: [], message: gone('5-A, Mon 08:00'),
    },
  ];
  const marks = watchSyncMarks(page);
  try {
    for (const { what, change, key, label, typed, shown, stored, message } of cases) {
      await marks.settle();
      await change();
      const count = storedSlots(app, school.id).length;
      await typeInto(page, cell(page, key, 0, 0), typed);
      if (message) await expectMessage(page, message, 'error');
      assert.deepEqual(await openDialogs(page), [], what);
      assert.deepEqual(slotAt(label, 0, 0).map((slot) => [slot.subject, slot.teacher_id]), stored, what);
      assert.equal(storedSlots(app, school.id).length, count, `${what}: no slot is made`);
      assert.equal(await cell(page, key, 0, 0).count() ? await cell(page, key, 0, 0).inputValue() : null, shown, what);
      assert.equal(await marks.marked(message ? 1000 : 3000), !message, `${what}: a sync only for a stored subject`);
    }
  } finally {
    marks.stop();
    await other.close();
  }
  assert.deepEqual(storedSlots(app, school.id), []);
  assert.deepEqual(app.pageErrors, []);
});
