// AUTO GENERATE end to end: the stored rows, the message, the badge, the grid and its filters for
// the two-class example; a double click; a failure inside the unit; the teacher-less and
// deleted-teacher cases; and text with markup shown as text.
import assert from 'node:assert/strict';

import { planTimetable } from '../../src/features/schedule/planner.js';
import { useApp } from './fixture.js';
import { closeMessages, expectMessage, waitForDialogs } from './signin-support.js';
import {
  afterRedraw, openSchedule, scheduleView, seed, signedInSchool, storedSlots, watchSyncMarks, workedExample,
} from './schedule-support.js';

const app = useApp();
let school;

const noAssignments = 'Assign teachers to classes first (Principal Console).';
const mondayOf5A = ['Maths · Asha Rao', 'English · Ben Joy', 'Maths · Asha Rao', 'Break', 'English · Ben Joy'];
const mondayOf6 = ['Maths · Asha Rao', 'Maths · Asha Rao', 'Maths · Asha Rao', 'Break', 'Maths · Asha Rao'];

/** Presses AUTO GENERATE and waits for its message and the redrawn grid. */
async function generate(page) {
  await page.click('#ttGenerateBtn');
  return waitForDialogs(page);
}

app.test('with no usable assignment the generator asks for them and writes nothing', async ({ page }) => {
  school = await signedInSchool(app, 'ttadmin');
  await openSchedule(page);
  const empty = await scheduleView(page);
  assert.deepEqual(
    [empty.badge, empty.slotCount, empty.fill, empty.pills, empty.firstRow, empty.options],
    ['NO CONFLICTS', '0', '0%', ['Empty grid'], 'No timetable yet — press AUTO GENERATE.', [['', 'All classes']]],
  );

  const marks = watchSyncMarks(page);
  await page.click('#ttGenerateBtn');
  await expectMessage(page, noAssignments, 'error');
  // An assignment whose teacher row is gone gives no generator row.
  seed(app, school.id, { teachers: [[9, 'Gone Teacher', 'Art']], assignments: [[9, '4', null, 'Art']] });
  app.db('DELETE FROM teachers WHERE id = 9; DELETE FROM teacher_class_assignments;');
  await page.click('#ttGenerateBtn');
  await expectMessage(page, noAssignments, 'error');
  assert.deepEqual(storedSlots(app, school.id), []);
  assert.equal(await marks.marked(1000), false);
  marks.stop();
});

app.test('the worked example: stored rows, message, badge, cells, day and class filters', async ({ page }) => {
  seed(app, school.id, workedExample);
  const marks = watchSyncMarks(page);
  const [dialog] = await generate(page);
  assert.equal(dialog.message, 'Timetable generated (50 slots).\n\nConflicts:'
    + '\n• Asha Rao double-booked Mon P1: 5-A, 6\n• Asha Rao double-booked Mon P3: 5-A, 6'
    + '\n• Asha Rao double-booked Tue P1: 5-A, 6\n• Asha Rao double-booked Tue P3: 5-A, 6'
    + '\n• Asha Rao double-booked Wed P1: 5-A, 6');
  assert.match(dialog.titleClass, /\binfo\b/);
  await closeMessages(page);

  // The stored rows are the plan, slot for slot, in slot order.
  const rows = app.db(`SELECT a.*, t.full_name AS teacher_name, t.subject AS teacher_subject FROM teacher_class_assignments a JOIN teachers t ON t.id = a.teacher_id WHERE a.school_id = ${school.id} ORDER BY a.id;`);
  const plan = planTimetable(rows).toSlots().map(({ teacher_name, ...slot }) => slot);
  assert.deepEqual(storedSlots(app, school.id).map(({ id, ...slot }) => slot), plan);
  assert.equal(plan.length, 50);
  assert.ok(await marks.marked(), 'the generation schedules a sync');
  marks.stop();

  const week = await scheduleView(page);
  assert.equal(week.badge, '10 CONFLICTS');
  assert.equal(week.badgeClass, 'status-pill demo');
  assert.equal(week.conflicts.length, 10);
  assert.equal(week.conflicts[9], '• Asha Rao double-booked Fri P3: 5-A, 6');
  assert.deepEqual([week.slotCount, week.fill, week.barWidth], ['50', '80%', '80%']);
  assert.equal(week.firstRow, 'Showing: Mon (switch day filter for others)');
  assert.deepEqual(week.options, [['', 'All classes'], ['5-A', '5-A'], ['6', '6']]);
  assert.deepEqual(week.rows.map((r) => [r.key, r.cells, r.conflicts, r.readonly]), [
    ['5-A', mondayOf5A, [true, false, true, false, false], [false, false, false, true, false]],
    ['6', mondayOf6, [true, false, true, false, false], [false, false, false, true, false]],
  ]);
  assert.deepEqual(week.rows[0].data, ['5-A|0|0', '5-A|0|1', '5-A|0|2', '5-A|0|3', '5-A|0|4']);
  assert.equal(week.pills.length, 10);
  assert.equal(week.pills[0], '5-A · P1: Maths · Asha Rao');
  assert.equal(week.pills[3], '5-A · P4: Break');

  await page.selectOption('#dayFilter', '1');
  const tuesday = await scheduleView(page);
  assert.deepEqual([tuesday.firstRow, tuesday.slotCount, tuesday.fill, tuesday.badge, tuesday.pills.length], ['Showing: Tue', '10', '80%', '10 CONFLICTS', 10]);
  assert.deepEqual(tuesday.rows[0].data[0], '5-A|1|0');

  await page.selectOption('#ttClassFilter', '6');
  const six = await scheduleView(page);
  assert.deepEqual(six.rows.map((r) => r.key), ['6']);
  assert.deepEqual([six.slotCount, six.fill, six.badge, six.conflicts.length], ['5', '80%', '10 CONFLICTS', 10]);
  assert.deepEqual(six.pills, ['6 · P1: Maths · Asha Rao', '6 · P2: Maths · Asha Rao', '6 · P3: Maths · Asha Rao', '6 · P4: Break', '6 · P5: Maths · Asha Rao']);
  assert.deepEqual(six.rows[0].conflicts, [true, false, true, false, false]);

  await page.selectOption('#dayFilter', 'ALL');
  await page.selectOption('#ttClassFilter', '');
  assert.deepEqual((await scheduleView(page)).rows.map((r) => r.key), ['5-A', '6']);
});

app.test('a double click ends with exactly one generated timetable', async ({ page }) => {
  const before = storedSlots(app, school.id);
  await page.dblclick('#ttGenerateBtn');
  await waitForDialogs(page, 2);
  await closeMessages(page);
  const after = storedSlots(app, school.id);
  assert.equal(after.length, 50);
  assert.ok(after.every((slot) => slot.id > before.at(-1).id), 'every row is new');
  assert.deepEqual(after.map(({ id, ...slot }) => slot), before.map(({ id, ...slot }) => slot));
});

app.test('a failure at the last insert leaves the old timetable whole and schedules no sync', async ({ page }) => {
  // The old timetable differs from what a generation would write, so a half-applied unit shows.
  app.db(`UPDATE timetable_slots SET subject = 'Kept' WHERE school_id = ${school.id} AND period_index = 0;`);
  const before = storedSlots(app, school.id);
  app.db(`CREATE TRIGGER tt_fail_last BEFORE INSERT ON timetable_slots
    WHEN NEW.class_label = '6' AND NEW.day_of_week = 4 AND NEW.period_index = 4
    BEGIN SELECT RAISE(ABORT, 'injected failure'); END;`);
  const marks = watchSyncMarks(page);
  await marks.settle();
  try {
    await page.click('#ttGenerateBtn');
    const [dialog] = await waitForDialogs(page);
    assert.match(dialog.message, /injected failure$/);
    assert.match(dialog.titleClass, /\berror\b/);
    assert.doesNotMatch(dialog.message, /^Error:/);
    await closeMessages(page);
    assert.deepEqual(storedSlots(app, school.id), before);
    assert.equal(await marks.marked(1000), false);
  } finally {
    marks.stop();
    app.db('DROP TRIGGER tt_fail_last;');
  }
  await generate(page);
  await closeMessages(page);
  assert.equal(storedSlots(app, school.id).filter((s) => s.subject === 'Kept').length, 0);
});

app.test('a deleted teacher keeps its id: the grid shows the subject alone, conflicts name "Teacher #1"', async ({ page }) => {
  app.db('DELETE FROM teachers WHERE id = 1;');
  await page.click('#navDashboard');
  await page.waitForSelector('.dash-grid');
  await openSchedule(page);
  const view = await scheduleView(page);
  assert.equal(view.conflicts[0], '• Teacher #1 double-booked Mon P1: 5-A, 6');
  assert.deepEqual(view.rows[0].cells, ['Maths', 'English · Ben Joy', 'Maths', 'Break', 'English · Ben Joy']);
  assert.deepEqual(view.rows[0].conflicts, [true, false, true, false, false]);
  assert.equal(view.pills[0], '5-A · P1: Maths');
  // Without its teacher row, class 6's assignment no longer takes part in a generation.
  const [dialog] = await generate(page);
  assert.equal(dialog.message, 'Timetable generated (25 slots).\n\nNo teacher conflicts.');
  assert.match(dialog.titleClass, /\bsuccess\b/);
  await closeMessages(page);
  app.db(`INSERT INTO teachers (id, school_id, full_name, subject) VALUES (1, ${school.id}, 'Asha Rao', 'Maths');`);
});

app.test('labels, sections and subjects are shown as text; sections trimmed; "10" before "9"', async ({ page }) => {
  app.db('DELETE FROM teacher_class_assignments;');
  const label = '<img src=x onerror="window.__tt=1">';
  const subject = 'Art & "Craft" <b>';
  seed(app, school.id, {
    teachers: [[3, '<i>Dr</i> O\'Neil', ''], [4, 'Cara', ''], [5, 'Dev', '']],
    assignments: [[3, label, null, subject], [4, '8', ' A', ''], [5, '8', 'A ', ''], [4, '10', null, 'Music'], [5, '9', null, '   ']],
  });
  await generate(page);
  await closeMessages(page);
  const view = await scheduleView(page);
  // Plain code-unit order: "<" comes after the digits.
  assert.deepEqual(view.options.map(([value]) => value), ['', '10', '8-A', '9', label]);
  assert.deepEqual(view.options.map(([, text]) => text), ['All classes', '10', '8-A', '9', label]);
  assert.deepEqual(view.rows.map((r) => r.key), ['10', '8-A', '9', label]);
  assert.equal(view.rows[3].cells[0], `${subject} · <i>Dr</i> O'Neil`);
  assert.equal(view.rows[3].data[0], `${label}|0|0`);
  assert.deepEqual(view.rows[1].cells, ['Period · Cara', 'Period · Dev', 'Period · Cara', 'Break', 'Period · Dev']);
  assert.equal(view.rows[2].cells[0], '    · Dev');
  const stored = app.db(`SELECT DISTINCT section FROM timetable_slots WHERE school_id = ${school.id} AND class_label = '8';`);
  assert.deepEqual(stored, [{ section: ' A' }]);
  assert.equal(await page.evaluate(() => window.__tt), undefined);
  assert.equal(await page.locator('#ttWeeklyBody img, #daySlotList img, #ttClassFilter img, #daySlotList b, #ttWeeklyBody i').count(), 0);

  // The grid for one class through its filter, with markup in its key.
  await afterRedraw(page, () => page.selectOption('#ttClassFilter', label));
  const one = await scheduleView(page);
  assert.deepEqual(one.rows.map((r) => r.key), [label]);
  assert.equal(one.pills[0], `${label} · P1: ${subject} · <i>Dr</i> O'Neil`);
  assert.equal(await page.locator('#daySlotList img, #daySlotList b, #daySlotList i').count(), 0);
  assert.deepEqual(app.pageErrors, []);
});
