// Students and faculty pages of a generated school, timed in headless Chromium on tessary-harness:
// opening the page until its rows are laid out and painted, one search keystroke until the next
// frame, and a save, an add and a delete until the success message (statement, the row read back
// and drawn in its place; after a save or an add also every row read again). For the save and the
// add also the bridge calls the page makes from SAVE to the message (of which the sync marks) and
// after it, counted from the browser's network events; those two start with the bridge idle.
// Prints median, p95 and worst of several runs, with the machine's load. Run through
// bench/records.sh.
import os from 'node:os';

import { App } from '../ui/tests/e2e/fixture.js';
import { closeMessages, registerSchool, signIn, sqlText } from '../ui/tests/e2e/signin-support.js';
import { watchBridge } from './bridge_calls.mjs';
import { recordsSql } from './records_data.mjs';

const counts = { students: Number(process.env.STUDENTS ?? 5000), teachers: Number(process.env.TEACHERS ?? 300) };
const runs = Number(process.env.RUNS ?? 7);

const ms = (value) => `${value.toFixed(1)} ms`;
function summary(label, samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const p95 = sorted[Math.min(sorted.length - 1, Math.ceil(0.95 * sorted.length) - 1)];
  console.log(`${label.padEnd(44)} median ${ms(sorted[Math.floor(sorted.length / 2)]).padStart(10)}   p95 ${ms(p95).padStart(10)}   worst ${ms(sorted.at(-1)).padStart(10)}   (n=${sorted.length})`);
}

/** The fewest and most bridge calls of the runs. */
function callSummary(label, counts) {
  console.log(`${label.padEnd(44)} ${Math.min(...counts)} to ${Math.max(...counts)} bridge calls   (n=${counts.length})`);
}

/**
 * Clicks and times as `timedClick` does, from an idle bridge; answers the time, the bridge calls
 * sent up to the message (and how many of them wrote sync marks) and those sent after it, once
 * the bridge is idle again.
 */
/** The times of saves (timedClickWithCalls) and their bridge calls before and after the message. */
function writeSummary(label, saves) {
  summary(label, saves.map((s) => s.ms));
  callSummary('  SAVE → message', saves.map((s) => s.before));
  callSummary('    of which sync marks', saves.map((s) => s.marks));
  callSummary('  after the message', saves.map((s) => s.after));
}

async function timedClickWithCalls(page, bridge, selector, readyCheck) {
  await bridge.idle();
  bridge.take();
  const { ms: took, shownAt } = await timedClick(page, selector, readyCheck);
  await closeMessages(page);
  await bridge.idle();
  const calls = bridge.take();
  const before = calls.filter((call) => call.sentAt <= shownAt);
  const marks = before.filter((call) => /cloud_sync_queue/.test(call.what)).length;
  return { ms: took, before: before.length, marks, after: calls.length - before.length };
}

/**
 * In the page: clicks the element and resolves once `ready()` holds and one frame has painted,
 * with the time taken and the wall-clock time (ms) at which `ready()` first held.
 */
function timedClick(page, selector, readyCheck) {
  return page.evaluate(
    ({ selector, readyCheck }) =>
      new Promise((resolve) => {
        const ready = new Function(`return (${readyCheck})`)();
        const start = performance.now();
        document.querySelector(selector).click();
        const poll = () => {
          if (ready()) {
            const shownAt = performance.timeOrigin + performance.now();
            requestAnimationFrame(() => setTimeout(() => resolve({ ms: performance.now() - start, shownAt }), 0));
          } else requestAnimationFrame(poll);
        };
        poll();
      }),
    { selector, readyCheck },
  );
}

/** In the page: types the text into the search field (one input event) and times it to the next painted frame. */
function timedSearch(page, id, text) {
  return page.evaluate(
    ({ id, text }) =>
      new Promise((resolve) => {
        const field = document.getElementById(id);
        const start = performance.now();
        field.value = text;
        field.dispatchEvent(new Event('input', { bubbles: true }));
        const handled = performance.now() - start;
        requestAnimationFrame(() => setTimeout(() => resolve({ handled, painted: performance.now() - start }), 0));
      }),
    { id, text },
  );
}

const listShown = (container) => `() => { const c = document.getElementById('${container}'); return !!c && !!c.querySelector('.list-chunk tr') && c.querySelector('.list-chunk tr').getBoundingClientRect().height > 0; }`;
const dialogShown = `() => !!document.querySelector('body > .tessary-modal-overlay')`;

const app = new App();
try {
  await app.start();
  const code = await registerSchool(app.page, { username: 'benchadmin' });
  const [{ id: schoolId }] = app.db(`SELECT id FROM schools WHERE school_code = ${sqlText(code)};`);
  app.db(recordsSql(schoolId, counts));
  await signIn(app.page, { code, username: 'benchadmin' });
  const page = app.page;
  console.log(`records: ${counts.students} students, ${counts.teachers} teachers, ${runs} runs each (${os.cpus().length} cores, load ${os.loadavg().map((v) => v.toFixed(1)).join(' ')})`);

  for (const [nav, container, label] of [['navStudents', 'studentListContainer', 'students'], ['navFaculty', 'teacherListContainer', 'faculty']]) {
    const loads = [];
    for (let i = 0; i < runs; i += 1) {
      await page.click('#navDashboard');
      await page.waitForSelector('.dash-grid');
      loads.push((await timedClick(page, `#${nav}`, listShown(container))).ms);
    }
    summary(`${label}: open page → rows painted`, loads);
  }

  await page.click('#navStudents');
  await page.waitForFunction(new Function(`return (${listShown('studentListContainer')})()`));
  const handled = [];
  const painted = [];
  for (let i = 0; i < runs; i += 1) {
    for (const text of ['a', 'as', 'ash', 'asha', '1', '12', '123', 'zzz', '']) {
      const t = await timedSearch(page, 'studentSearch', text);
      handled.push(t.handled);
      painted.push(t.painted);
    }
  }
  summary('students: search keystroke, handler', handled);
  summary('students: search keystroke → next frame', painted);

  const classFilter = [];
  for (let i = 0; i < runs; i += 1) {
    const t = await page.evaluate(() => {
      const select = document.getElementById('classFilter');
      const start = performance.now();
      select.value = select.options[1 + (Math.floor(Math.random() * (select.options.length - 1)))].value;
      select.dispatchEvent(new Event('change'));
      select.value = '';
      select.dispatchEvent(new Event('change'));
      return performance.now() - start;
    });
    classFilter.push(t);
  }
  summary('students: class filter on and off, handlers', classFilter);

  const bridge = await watchBridge(page);
  const saves = [];
  for (let i = 0; i < runs; i += 1) {
    await page.click('.edit-student-btn');
    await page.fill('#address', `Bench street ${i}`);
    saves.push(await timedClickWithCalls(page, bridge, '#studentForm button[type="submit"]', dialogShown));
  }
  writeSummary('students: save an edit → redrawn, message', saves);

  const adds = [];
  for (let i = 0; i < runs; i += 1) {
    await page.click('#openAddStudent');
    await page.fill('#fullName', `Bench Newcomer ${i}`);
    await page.fill('#studentClass', '5');
    adds.push(await timedClickWithCalls(page, bridge, '#studentForm button[type="submit"]', dialogShown));
  }
  writeSummary('students: add a student → listed, message', adds);

  const deletes = [];
  for (let i = 0; i < runs; i += 1) {
    await page.click('.delete-student-btn');
    deletes.push((await timedClick(page, '#confirmDelete', dialogShown)).ms);
    await closeMessages(page);
  }
  summary('students: delete a student → gone, message', deletes);
} finally {
  await app.stop();
}
