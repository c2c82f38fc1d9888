// Driven by records_window.sh inside Xvfb: registers a school in the real program, fills 5,000
// students and 300 teachers, signs in and times the Students page: open, search, and a save, an
// add and a delete until the success message. Prints figures (median, p95, worst) only.
import { spawnSync } from 'node:child_process';
import os from 'node:os';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { Driver, stepTimeoutMs } from '../tests/desktop/webdriver_client.mjs';
import { windowSteps } from './window_steps.mjs';
import { recordsSql } from './records_data.mjs';

const runs = Number(process.env.RUNS ?? 5);
const dbPath = join(process.env.XDG_DATA_HOME, process.env.TESSARY_IDENTIFIER, 'tessary.db');
const password = 'Bench-Password-1';

function sqlite(sql) {
  const r = spawnSync('sqlite3', ['-bail', '-json', '-cmd', '.timeout 5000', dbPath], { input: sql, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`sqlite3 failed: ${r.stderr}`);
  const out = r.stdout.trim();
  return out ? JSON.parse(out) : [];
}

const driver = await Driver.start({ env: { ...process.env, TESSARY_AUTOMATION: '1' }, log: () => {} });
const session = await driver.session(process.env.TESSARY_BIN);
await session.setScriptTimeout(stepTimeoutMs);

const { waitFor, click, type, closeDialogs, registerSchool, signIn } = windowSteps(session);

/** In the page: runs `action`, then resolves after `ready` holds and a frame has been painted. */
function timed(action, ready) {
  return session.execAsync(`const done = arguments[arguments.length - 1];
    const start = performance.now();
    (${action})();
    const poll = () => ((${ready})() ? requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0)) : requestAnimationFrame(poll));
    poll();`);
}

function summary(label, samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const f = (v) => `${v.toFixed(1)} ms`.padStart(10);
  const p95 = sorted[Math.min(sorted.length - 1, Math.ceil(0.95 * sorted.length) - 1)];
  console.log(`${label.padEnd(46)} median ${f(sorted[Math.floor(sorted.length / 2)])}   p95 ${f(p95)}   worst ${f(sorted.at(-1))}   (n=${sorted.length})`);
}

/** Runs `once(i)` RUNS times and prints the summary of the milliseconds it answered. */
async function timedRuns(label, once) {
  const samples = [];
  for (let i = 0; i < runs; i += 1) samples.push(await once(i));
  summary(label, samples);
}

const submitStudent = "() => document.querySelector('#studentForm button[type=\"submit\"]').click()";
/** Times `action` until its message shows, then closes the message. */
async function untilMessage(action) {
  const ms = await timed(action, "() => !!document.querySelector('body > .tessary-modal-overlay')");
  await closeDialogs();
  return ms;
}

try {
  await session.navigate('tessary://localhost/index.html');
  await waitFor('#loginForm');
  await sleep(3000);
  await closeDialogs();
  await registerSchool({ name: 'Bench School', phone: '555 0100', email: 'bench@school.example', username: 'benchadmin', password });
  const [{ id, code }] = sqlite('SELECT id, school_code AS code FROM schools;');
  sqlite(recordsSql(id));
  await signIn(code, 'benchadmin', password);
  await sleep(2000);
  await closeDialogs();

  console.log(`records window: 5,000 students, ${runs} runs each (${os.cpus().length} cores, load ${os.loadavg().map((v) => v.toFixed(1)).join(' ')})`);
  const listReady = "() => { const r = document.querySelector('#studentListContainer .list-chunk tr'); return !!r && r.getBoundingClientRect().height > 0; }";
  await timedRuns('window: students open → 5,000 rows painted', async () => {
    await click('#navDashboard');
    await waitFor('.dash-grid');
    return timed("() => document.getElementById('navStudents').click()", listReady);
  });

  const keys = [];
  for (let i = 0; i < runs; i += 1) {
    for (const text of ['a', 'as', 'ash', '1', '12', '']) {
      keys.push(await timed(`() => { const f = document.getElementById('studentSearch'); f.value = ${JSON.stringify(text)}; f.dispatchEvent(new Event('input', { bubbles: true })); }`, '() => true'));
    }
  }
  summary('window: search keystroke → next frame', keys);

  await timedRuns('window: save an edit → redrawn, message', async (i) => {
    await click('.edit-student-btn');
    await type('#address', `Bench street ${i}`);
    return untilMessage(submitStudent);
  });
  await timedRuns('window: add a student → listed, message', async (i) => {
    await click('#openAddStudent');
    await type('#fullName', `Bench Newcomer ${i}`);
    await type('#studentClass', '5');
    return untilMessage(submitStudent);
  });
  await timedRuns('window: delete a student → gone, message', async () => {
    await click('.delete-student-btn');
    return untilMessage("() => document.getElementById('confirmDelete').click()");
  });
  await session.execAsync('const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));');
  await sleep(300);
  writeFileSync(join(process.env.TESSARY_DESKTOP_OUTPUT, 'records-window.png'), await session.screenshot());
} finally {
  await session.end().catch(() => {});
  await driver.stop();
}
