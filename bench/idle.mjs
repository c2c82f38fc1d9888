// Driven by idle.sh inside Xvfb: measures the CPU time the program and every process it started
// (WebKit's web and network processes) use while the window shows a page and nobody touches it.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { Driver } from '../tests/desktop/webdriver_client.mjs';
import { windowSteps } from './window_steps.mjs';

const seconds = Number(process.env.IDLE_SECONDS ?? 10);
// Long enough for the page to count as untouched (app/restState.js waits 15 s after the last input).
const settle = Number(process.env.IDLE_SETTLE ?? 18);
const password = 'Bench-Password-1';
/** Adds to `counts` the nanoseconds on a CPU of each thread of process `pid`, by "pid/thread". */
function addThreadNanoseconds(pid, counts) {
  let tasks = [];
  try {
    tasks = readdirSync(`/proc/${pid}/task`);
  } catch {
    return;
  }
  for (const task of tasks) {
    try {
      counts.set(`${pid}/${task}`, Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]));
    } catch {
      // The thread ended meanwhile.
    }
  }
}

/**
 * The scheduler's nanosecond counts of every thread of every process below `root` (not `root`
 * itself): clock ticks (10 ms) are too coarse for a page at rest, where a static page uses less
 * than one tick in half a minute.
 */
function descendantThreadCounts(root) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;
    }
    // The command name may hold spaces; the fields after its closing parenthesis do not.
    parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
  }
  const counts = new Map();
  for (const pid of parents.keys()) {
    for (let p = parents.get(pid); p !== undefined && p > 1; p = parents.get(p)) {
      if (p === root) {
        addThreadNanoseconds(pid, counts);
        break;
      }
    }
  }
  return counts;
}

/**
 * CPU seconds used between two counts: each thread's growth, a thread started meanwhile in full.
 * A thread that ended meanwhile is missed (WebKit's worker threads come and go).
 */
function cpuSecondsBetween(before, after) {
  let total = 0;
  for (const [thread, ns] of after) total += ns - (before.get(thread) ?? 0);
  return total / 1e9;
}

const driver = await Driver.start({ env: { ...process.env, TESSARY_AUTOMATION: '1' }, log: () => {} });
const session = await driver.session(process.env.TESSARY_BIN);
const { waitFor, closeDialogs, registerSchool, signIn } = windowSteps(session);
const windowId = () => execFileSync('xdotool', ['search', '--name', '^Tessary$'], { encoding: 'utf8' }).trim().split('\n')[0];
const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' });

const figures = [];
async function measure(label) {
  await sleep(settle * 1000);
  const start = descendantThreadCounts(driver.child.pid);
  await sleep(seconds * 1000);
  const used = cpuSecondsBetween(start, descendantThreadCounts(driver.child.pid));
  const per10 = (used * 10) / seconds;
  figures.push({ label, per10 });
  console.log(`${label.padEnd(44)} ${per10.toFixed(3).padStart(7)} CPU s per 10 s  (${((per10 / 10) * 100).toFixed(2)} % of one core)`);
}

try {
  await session.navigate('tessary://localhost/index.html');
  await waitFor('#loginForm');
  await sleep(3000);
  await closeDialogs();
  xdotool('windowfocus', windowId());
  await measure('sign-in page, focused');

  await registerSchool({ name: 'Idle School', phone: '555 0199', email: 'idle@school.example', username: 'idleadmin', password });
  const dbPath = join(process.env.XDG_DATA_HOME, process.env.TESSARY_IDENTIFIER, 'tessary.db');
  const code = execFileSync('sqlite3', [dbPath, 'SELECT school_code FROM schools;'], { encoding: 'utf8' }).trim();
  await signIn(code, 'idleadmin', password);
  await sleep(5000);
  await closeDialogs();
  xdotool('windowfocus', windowId());
  await measure('dashboard, focused');

  await session.exec("document.querySelector('#logout-btn').click();");
  await waitFor('#loginForm');
  await closeDialogs();
  xdotool('windowfocus', windowId());
  // Focus moves to the root window: nothing of ours has it.
  xdotool('windowfocus', execFileSync('xdotool', ['search', '--maxdepth', '0', '--name', ''], { encoding: 'utf8' }).trim().split('\n')[0] || 'root');
  await measure('sign-in page, unfocused');
  xdotool('windowunmap', windowId());
  await measure('sign-in page, hidden');
  xdotool('windowmap', windowId());
  xdotool('windowfocus', windowId());

  await session.exec(`document.open();
    document.write('<!doctype html><title>Tessary</title><body style="margin:0;background:#0b1118;color:#e0e6ed;font:16px sans-serif"><p style="padding:40px">A static page.</p></body>');
    document.close();`);
  await measure('static page, focused (reference)');

  const reference = figures.at(-1).per10;
  for (const { label, per10 } of figures.slice(0, -1)) {
    console.log(`${label.padEnd(44)} ${reference > 0 ? (per10 / reference).toFixed(2) : 'n/a'} × the static page`);
  }
} finally {
  await session.end().catch(() => {});
  await driver.stop();
}
