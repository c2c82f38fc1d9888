#!/usr/bin/env bash
# Starts the real program on a virtual display RUNS times (fresh per-user folders each time) and
# prints the median time from process start to the page's first script having run, and the
# resident memory (RSS) of the program and its WebKit processes once the page is up.
#
# "First script ran" is read from the page itself through WebDriver, so this needs a build made
# with -DTESSARY_AUTOMATION=ON; the shipped program stays untouched. Under WebDriver the driver,
# not the program, asks for the page once it is connected, so the start-to-script figure includes
# that hand-over and is an upper bound for a normal start.
#
#   bench/startup.sh                   # RUNS=10, the build as bench/lib.sh finds it
#   RUNS=20 TESSARY_BUILD_DIR=build-shell bench/startup.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_program
require_tools WebKitWebDriver node
runs=${RUNS:-10}

run_under_xvfb "$@"
mark_xvfb_started
isolate

PROGRAM="$tessary_bin" RUNS="$runs" SCRATCH="$scratch" CLIENT="$repo_root/tests/desktop/webdriver_client.mjs" \
  node --input-type=module - <<'JS'
import { mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';

const { Driver } = await import(process.env.CLIENT);
const runs = Number(process.env.RUNS);
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

// When the process started, in wall-clock milliseconds: its age from the boot clock (the clock of
// /proc/<pid>/stat) taken against the wall clock at one moment.
function startedAtMs(startTicks) {
  const uptimeSeconds = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  return Date.now() - (uptimeSeconds - startTicks / ticksPerSecond) * 1000;
}

function stat(pid) {
  const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const close = text.lastIndexOf(')');
  const fields = text.slice(close + 2).split(' ');  // fields from the state on
  return { comm: text.slice(text.indexOf('(') + 1, close), ppid: Number(fields[1]), start: Number(fields[19]) };
}

function processes() {
  const all = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try { all.push({ pid: Number(name), ...stat(name) }); } catch { /* gone */ }
  }
  return all;
}

function descendants(root, all) {
  const found = [];
  const queue = [root];
  while (queue.length) {
    const parent = queue.shift();
    for (const p of all) if (p.ppid === parent) { found.push(p); queue.push(p.pid); }
  }
  return found;
}

// The program's own name (comm is cut at 15 characters).
function name(p) {
  try {
    const argv0 = readFileSync(`/proc/${p.pid}/cmdline`, 'utf8').split('\0')[0];
    return argv0.split('/').pop() || p.comm;
  } catch { return p.comm; }
}

function rssKiB(pid) {
  try {
    return Number(/^VmRSS:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
  } catch { return 0; }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const startToScript = [];
const navToScript = [];
const memory = new Map();  // process name -> RSS KiB per run
const failures = [];

for (let run = 1; run <= runs; run += 1) {
  const home = join(process.env.SCRATCH, `run-${run}`);
  const env = { ...process.env, TESSARY_AUTOMATION: '1', HOME: home };
  for (const [key, dir] of [['XDG_DATA_HOME', 'data'], ['XDG_STATE_HOME', 'state'], ['XDG_CACHE_HOME', 'cache'], ['XDG_CONFIG_HOME', 'config']]) {
    env[key] = join(home, dir);
    mkdirSync(env[key], { recursive: true });
  }
  const driver = await Driver.start({ env });
  try {
    const session = await driver.session(process.env.PROGRAM);
    const program = descendants(driver.child.pid, processes()).find((p) => p.comm === 'tessary');
    if (!program) throw new Error('cannot find the program among the driver\'s processes');
    const startedMs = startedAtMs(program.start);
    await session.navigate('tessary://localhost/index.html');
    const timing = await session.exec(`
      const nav = performance.getEntriesByType('navigation')[0];
      return { origin: performance.timeOrigin, scriptsRan: nav.domContentLoadedEventStart };`);
    startToScript.push(timing.origin + timing.scriptsRan - startedMs);
    navToScript.push(timing.scriptsRan);

    const totals = new Map([['tessary', rssKiB(program.pid)]]);
    for (const p of descendants(program.pid, processes())) {
      totals.set(name(p), (totals.get(name(p)) ?? 0) + rssKiB(p.pid));
    }
    totals.set('all together', [...totals.values()].reduce((a, b) => a + b, 0));
    for (const [label, kib] of totals) memory.set(label, [...(memory.get(label) ?? []), kib]);
    await session.end();
  } catch (error) {
    failures.push(`run ${run}: ${error.message.split('\n')[0]}`);
  } finally {
    await driver.stop();
  }
}
if (!startToScript.length) {
  console.error(`no run succeeded:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}

const ms = (x) => `${x.toFixed(0)} ms`;
console.log(`Tessary start-up, ${startToScript.length} of ${runs} runs (${process.env.PROGRAM})`);
console.log(`  process start -> page's first script ran:  median ${ms(median(startToScript))}` +
  ` (min ${ms(Math.min(...startToScript))}, max ${ms(Math.max(...startToScript))})`);
console.log(`  of which page load (navigation -> scripts ran): median ${ms(median(navToScript))}`);
console.log('  resident memory (RSS; shared pages count in each process) once the page is up, median of runs:');
for (const [name, values] of memory) {
  console.log(`    ${name.padEnd(22)} ${(median(values) / 1024).toFixed(1)} MiB`);
}
if (failures.length) console.log(`  failed runs (left out):\n    ${failures.join('\n    ')}`);
JS
