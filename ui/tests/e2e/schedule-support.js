// Shared by the timetable browser tests: a signed-in school with teachers and assignments written
// straight into its database, the page opened from the sidebar, and what the page shows.

import { registerSchool, signIn, sqlText, watchBridge } from './signin-support.js';

/** Registers a school, signs its administrator in and answers the school's id and code. */
export async function signedInSchool(app, username) {
  app.watchPageErrors();
  const { page } = app;
  const code = await registerSchool(page, { username });
  await signIn(page, { code, username });
  const [{ id }] = app.db(`SELECT id FROM schools WHERE school_code = ${sqlText(code)};`);
  return { id, code };
}

/**
 * Writes teachers ([id, name, subject]) and assignments ([teacherId, class, section, subject]) of
 * the school; assignments get ascending ids in the order given.
 */
export function seed(app, schoolId, { teachers = [], assignments = [] }) {
  const statements = [
    ...teachers.map(([id, name, subject]) =>
      `INSERT INTO teachers (id, school_id, full_name, subject) VALUES (${id}, ${schoolId}, ${sqlText(name)}, ${sqlText(subject)});`),
    ...assignments.map(([teacherId, label, section, subject]) =>
      `INSERT INTO teacher_class_assignments (school_id, teacher_id, class_label, section, subject) VALUES (${schoolId}, ${teacherId}, ${sqlText(label)}, ${sqlText(section)}, ${sqlText(subject)});`),
  ];
  if (statements.length) app.db(statements.join('\n'));
}

/** The school's stored slots in id order. */
export function storedSlots(app, schoolId) {
  return app.db(`SELECT id, class_label, section, day_of_week, period_index, period_label, subject, teacher_id FROM timetable_slots WHERE school_id = ${schoolId} ORDER BY id;`);
}

/** Opens the timetable from the sidebar and waits for its first load to be drawn. */
export async function openSchedule(page) {
  await page.click('#navSchedule');
  await page.waitForSelector('#ttWeeklyTable');
  await page.waitForSelector('#daySlotList .slot-pill');
}

/** Waits until the grid was drawn again after an action (its body is replaced on every render). */
export async function afterRedraw(page, action) {
  await page.evaluate(() => {
    window.__ttBody = document.getElementById('ttWeeklyBody').firstElementChild;
  });
  await action();
  await page.waitForFunction(() => document.getElementById('ttWeeklyBody').firstElementChild !== window.__ttBody);
}

/** What the page shows: badge, conflict lines, counts, pills, class options, grid rows. */
export function scheduleView(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const rows = [...document.querySelectorAll('#ttWeeklyBody tr')];
    const classRows = rows.filter((row) => row.querySelector('input'));
    return {
      badge: text('ttConflictBadge'),
      badgeClass: document.getElementById('ttConflictBadge').className,
      conflicts: [...document.querySelectorAll('#ttConflictList > div')].map((line) => line.textContent),
      slotCount: text('slotCount'),
      fill: text('utilVal'),
      barWidth: document.getElementById('utilBar').style.width,
      pills: [...document.querySelectorAll('#daySlotList .slot-pill')].map((pill) => pill.textContent),
      options: [...document.querySelectorAll('#ttClassFilter option')].map((o) => [o.value, o.textContent]),
      classChoice: document.getElementById('ttClassFilter').selectedIndex,
      firstRow: rows[0]?.textContent ?? null,
      rows: classRows.map((row) => ({
        key: row.querySelector('td strong').textContent,
        cells: [...row.querySelectorAll('input.tt-slot-edit')].map((input) => input.value),
        conflicts: [...row.querySelectorAll('input.tt-slot-edit')].map((input) => input.classList.contains('tt-conflict')),
        readonly: [...row.querySelectorAll('input.tt-slot-edit')].map((input) => input.readOnly),
        data: [...row.querySelectorAll('input.tt-slot-edit')].map((input) => `${input.dataset.class}|${input.dataset.day}|${input.dataset.period}`),
      })),
    };
  });
}

/** The cell input of a class key, day and period. */
export function cell(page, key, day, period) {
  const quoted = key.replace(/["\\]/g, '\\$&');
  return page.locator(`#ttWeeklyBody input.tt-slot-edit[data-class="${quoted}"][data-day="${day}"][data-period="${period}"]`);
}

/**
 * Watches the page's bridge calls for the sync marks a save schedules (`ctx.changed()`). The
 * marks are written in the background, one table after another, so `marked()` waits a little.
 */
export function watchSyncMarks(page) {
  const watch = watchBridge(page);
  // The marks go as one statement or as one unit of statements.
  const queriesOf = (args) => [args?.query, ...(args?.statements ?? []).map((s) => s?.query)];
  const isMark = (call) => queriesOf(call.args).some((query) => String(query ?? '').startsWith('INSERT INTO cloud_sync_queue'));
  const markCalls = () => watch.calls.filter(isMark).length;
  return {
    async marked(wait = 3000) {
      for (let waited = 0; !markCalls() && waited < wait; waited += 100) await page.waitForTimeout(100);
      return markCalls() > 0;
    },
    /** Waits until the marks of earlier saves are written (none for a second), then forgets them. */
    async settle() {
      let count = -1;
      for (let waited = 0; count !== markCalls() && waited < 20000; waited += 1000) {
        count = markCalls();
        await page.waitForTimeout(1000);
      }
      watch.calls.length = 0;
    },
    stop: watch.stop,
  };
}

/** The worked example: class 5-A with Maths (1) and English (2), class 6 with teacher 1 and no subject. */
export const workedExample = {
  teachers: [[1, 'Asha Rao', 'Maths'], [2, 'Ben Joy', 'English']],
  assignments: [[1, '5', 'A', 'Maths'], [2, '5', 'A', 'English'], [1, '6', null, '']],
};
