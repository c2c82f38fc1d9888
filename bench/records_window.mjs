// Driven by records_window.sh inside Xvfb: registers a school in the real program, fills 5,000
// students and 300 teachers, signs in and times the Students page: open, search, and a save, an
// add and a delete until the success message. Prints figures (median, p95, worst) only.
import { spawnSync } from 'node:child_process';
import os from 'node:os';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { Driver } from '../tests/desktop/webdriver_client.mjs';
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
await session.setScriptTimeout(60000);

const { waitFor, click, type, closeDialogs } = windowSteps(session);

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

const dialogShown = "() => !!document.querySelector('body > .tessary-modal-overlay')";

try {
  await session.navigate('tessary://localhost/index.html');
  await waitFor('#loginForm');
  await sleep(3000);
  await closeDialogs();
  await click('#registerSchoolLink');
  await waitFor('#registerSchoolForm');
  for (const [id, value] of [['regSchoolName', 'Bench School'], ['regPhone', '555 0100'], ['regEmail', 'bench@school.example'], ['regUsername', 'benchadmin'], ['regPassword', password], ['regConfirmPassword', password]]) {
    await type(`#${id}`, value);
  }
  await click('#registerSchoolForm button[type="submit"]');
  await waitFor('body > .tessary-modal-overlay');
  await closeDialogs();
  const [{ id, code }] = sqlite('SELECT id, school_code AS code FROM schools;');
  sqlite(recordsSql(id));
  await type('#schoolCode', code);
  await type('#username', 'benchadmin');
  await type('#password', password);
  await click('#loginForm button[type="submit"]');
  await waitFor('.dash-grid');
  await sleep(2000);
  await closeDialogs();

  console.log(`records window: 5,000 students, ${runs} runs each (${os.cpus().length} cores, load ${os.loadavg().map((v) => v.toFixed(1)).join(' ')})`);
  const listReady = "() => { const r = document.querySelector('#studentListContainer .list-chunk tr'); return !!r && r.getBoundingClientRect().height > 0; }";
  const loads = [];
  for (let i = 0; i < runs; i += 1) {
    await click('#navDashboard');
    await waitFor('.dash-grid');
    loads.push(await timed("() => document.getElementById('navStudents').click()", listReady));
  }
  summary('window: students open → 5,000 rows painted', loads);

  const keys = [];
  for (let i = 0; i < runs; i += 1) {
    for (const text of ['a', 'as', 'ash', '1', '12', '']) {
      keys.push(await timed(`() => { const f = document.getElementById('studentSearch'); f.value = ${JSON.stringify(text)}; f.dispatchEvent(new Event('input', { bubbles: true })); }`, '() => true'));
    }
  }
  summary('window: search keystroke → next frame', keys);

  const saves = [];
  for (let i = 0; i < runs; i += 1) {
    await click('.edit-student-btn');
    await type('#address', `Bench street ${i}`);
    saves.push(await timed("() => document.querySelector('#studentForm button[type=\"submit\"]').click()", dialogShown));
    await closeDialogs();
  }
  summary('window: save an edit → redrawn, message', saves);

  const adds = [];
  for (let i = 0; i < runs; i += 1) {
    await click('#openAddStudent');
    await type('#fullName', `Bench Newcomer ${i}`);
    await type('#studentClass', '5');
    adds.push(await timed("() => document.querySelector('#studentForm button[type=\"submit\"]').click()", dialogShown));
    await closeDialogs();
  }
  summary('window: add a student → listed, message', adds);

  const deletes = [];
  for (let i = 0; i < runs; i += 1) {
    await click('.delete-student-btn');
    deletes.push(await timed("() => document.getElementById('confirmDelete').click()", dialogShown));
    await closeDialogs();
  }
  summary('window: delete a student → gone, message', deletes);
  await session.execAsync('const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));');
  await sleep(300);
  writeFileSync(join(process.env.TESSARY_DESKTOP_OUTPUT, 'records-window.png'), await session.screenshot());
} finally {
  await session.end().catch(() => {});
  await driver.stop();
}
