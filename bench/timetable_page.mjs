// AUTO GENERATE end to end in headless Chromium on tessary-harness: from the click to the message,
// for a school of 36 classes and one of 200 classes with 8 assignments each (as many teachers as
// classes). The generation reads the assignments, plans, replaces the timetable as one unit of
// 1 + 25·C statements, reloads and draws the grid. Also the redraw for a day filter change.
// Each figure is the median and p95 of RUNS presses (default 5). Prints figures only.
//
//   node bench/timetable_page.mjs            # needs build-test (or TESSARY_BUILD_DIR)
import os from 'node:os';

import { App } from '../ui/tests/e2e/fixture.js';
import { closeMessages } from '../ui/tests/e2e/signin-support.js';
import { openSchedule, seed, signedInSchool } from '../ui/tests/e2e/schedule-support.js';
import { schoolRows } from './timetable_school.mjs';

const RUNS = Number(process.env.RUNS ?? 5);
const sizes = [[36, 8], [200, 8]];

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const p95 = (values) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.ceil(0.95 * values.length) - 1)];
const both = (values, digits = 0) => `${median(values).toFixed(digits)}/${p95(values).toFixed(digits)}`;

/** Replaces the school's teachers and assignments with a generated school of the size. */
function seedSchool(app, schoolId, classes, perClass) {
  app.db('DELETE FROM timetable_slots; DELETE FROM teacher_class_assignments; DELETE FROM teachers;');
  const rows = schoolRows(classes, perClass, classes);
  const teachers = [...new Map(rows.map((r) => [r.teacher_id, [r.teacher_id, r.teacher_name, r.teacher_subject]])).values()];
  seed(app, schoolId, { teachers, assignments: rows.map((r) => [r.teacher_id, r.class_label, r.section, r.subject]) });
}

/** Milliseconds from the press of AUTO GENERATE to its message, and to the redrawn grid. */
async function pressGenerate(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const body = document.getElementById('ttWeeklyBody');
    const start = performance.now();
    let drawn = null;
    const grid = new MutationObserver(() => {
      drawn ??= performance.now() - start;
    });
    grid.observe(body, { childList: true });
    const dialogs = new MutationObserver(() => {
      if (!document.querySelector('body > .tessary-modal-overlay')) return;
      dialogs.disconnect();
      grid.disconnect();
      resolve({ message: performance.now() - start, drawn, text: document.querySelector('.tessary-modal-message').textContent });
    });
    dialogs.observe(document.body, { childList: true });
    document.getElementById('ttGenerateBtn').click();
  }));
}

/** Milliseconds to redraw the page for a change of the day filter. */
function changeDay(page, value) {
  return page.evaluate((day) => {
    const select = document.getElementById('dayFilter');
    const start = performance.now();
    select.value = day;
    select.dispatchEvent(new Event('change'));
    return performance.now() - start;
  }, value);
}

const app = new App();
await app.start();
try {
  const school = await signedInSchool(app, 'benchadmin');
  await openSchedule(app.page);
  console.log(`AUTO GENERATE in headless Chromium, median/p95 of ${RUNS} presses (${os.cpus().length} cores, load ${os.loadavg().map((v) => v.toFixed(1)).join(' ')})`);
  console.log(`${'classes'.padStart(7)} ${'assign'.padStart(6)} ${'slots'.padStart(6)} ${'to grid ms'.padStart(13)} ${'to message ms'.padStart(15)} ${'day filter ms'.padStart(15)}`);
  for (const [classes, perClass] of sizes) {
    seedSchool(app, school.id, classes, perClass);
    const toMessage = [];
    const toGrid = [];
    const filter = [];
    let slots = '';
    for (let run = 0; run < RUNS; run += 1) {
      const timing = await pressGenerate(app.page);
      slots = timing.text.match(/\((\d+) slots\)/)?.[1] ?? timing.text;
      toMessage.push(timing.message);
      toGrid.push(timing.drawn ?? NaN);
      await closeMessages(app.page);
      filter.push(await changeDay(app.page, String(run % 5)));
      await changeDay(app.page, 'ALL');
    }
    console.log(`${String(classes).padStart(7)} ${String(perClass).padStart(6)} ${String(slots).padStart(6)} ${both(toGrid).padStart(13)} ${both(toMessage).padStart(15)} ${both(filter, 1).padStart(15)}`);
  }
} finally {
  await app.stop();
}
