// Runs the SQL round-trip workload (bench/sql_workload.json) from a page in the real web view
// (WebDriver), from a page in headless Chromium on `tessary-harness http`, and as the C++ floor,
// then prints the figures side by side. Started by bench/sql_roundtrip.sh inside Xvfb with:
//   PROGRAM  the tessary automation build     FLOOR    the built bench/sql_floor
//   SCRATCH  a private scratch folder          TESSARY_BUILD_DIR  (for the harness)
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { isolatedHome, startHarness } from '../ui/tests/e2e/fixture.js';
import { Driver } from '../tests/desktop/webdriver_client.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(join(here, '../ui/package.json'))('playwright-core');
const workloadFile = join(here, 'sql_workload.json');
const work = JSON.parse(readFileSync(workloadFile, 'utf8'));
const DB = 'sqlite:sql_bench.db';

/**
 * One step of the workload, run inside the page; every figure is taken with performance.now()
 * around window.__TESSARY__.invoke. The same source runs in both browsers.
 */
async function pageStep({ db, step, work, run }) {
  const invoke = (cmd, args) => window.__TESSARY__.invoke(cmd, args);
  const median = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  };
  if (step === 'seed') {
    await invoke('plugin:sql|load', { db });
    const statements = [...work.schema, work.seed].map((query) => ({ query, values: [] }));
    await invoke('plugin:sql|execute_batch', { db, statements });
    const [{ n }] = await invoke('plugin:sql|select', { db, query: 'SELECT count(*) AS n FROM bench_rows', values: [] });
    if (n !== work.rows) throw `seeded ${n} rows, expected ${work.rows}`;
    return { rows: n };
  }
  if (step === 'selects') {
    let k = 0;
    const select = async () => {
      const id = ((k++ * 7919) % work.rows) + 1;
      const rows = await invoke('plugin:sql|select', { db, query: work.select, values: [id] });
      if (rows.length !== 1 || rows[0].id !== id) throw `select of id ${id} answered ${JSON.stringify(rows)}`;
    };
    for (let i = 0; i < work.selectWarmup; i += 1) await select();
    // The web view's clock ticks in whole milliseconds, so rounds of back-to-back calls are timed.
    const perSelect = [];
    for (let r = 0; r < work.selectRounds; r += 1) {
      const start = performance.now();
      for (let i = 0; i < work.selectsPerRound; i += 1) await select();
      perSelect.push((performance.now() - start) / work.selectsPerRound);
    }
    return { selectMs: median(perSelect) };
  }
  if (step === 'batch') {
    const statements = [];
    for (let j = 0; j < work.insertsPerBatch; j += 1) {
      statements.push({ query: work.insert, values: [`Pupil ${j}`, (j % 12) + 1, j * 0.5, `batch ${run}`] });
    }
    const start = performance.now();
    const answers = await invoke('plugin:sql|execute_batch', { db, statements });
    const ms = performance.now() - start;
    if (answers.length !== work.insertsPerBatch) throw `the unit answered ${answers.length} results`;
    return { batchMs: ms };
  }
  throw `unknown step ${step}`;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** Seeds, times the selects, then the batches, through `run(args)` in one page. */
async function measure(run) {
  const step = async (args) => {
    const answer = await run({ db: DB, work, ...args });
    if (answer?.error !== undefined) throw new Error(`${args.step}: ${answer.error}`);
    return answer;
  };
  await step({ step: 'seed' });
  const { selectMs } = await step({ step: 'selects' });
  const batches = [];
  for (let r = 0; r < work.batchRuns; r += 1) batches.push((await step({ step: 'batch', run: r })).batchMs);
  return { selectMs, batchMs: median(batches) };
}

/** Private HOME and XDG folders under the scratch folder. */
function isolatedEnv(name) {
  const home = join(process.env.SCRATCH, name);
  const env = { ...process.env, HOME: home };
  for (const [key, dir] of [['XDG_DATA_HOME', 'data'], ['XDG_STATE_HOME', 'state'], ['XDG_CACHE_HOME', 'cache'], ['XDG_CONFIG_HOME', 'config']]) {
    env[key] = join(home, dir);
    mkdirSync(env[key], { recursive: true, mode: 0o700 });
  }
  return env;
}

async function inWebView() {
  const driver = await Driver.start({ env: { ...isolatedEnv('webview'), TESSARY_AUTOMATION: '1' } });
  try {
    const session = await driver.session(process.env.PROGRAM);
    try {
      await session.setScriptTimeout(55000);
      await session.navigate('tessary://localhost/index.html');
      return await measure((args) =>
        session.execAsync(
          `const done = arguments[arguments.length - 1];
           (${pageStep})(arguments[0]).then(done, (error) => done({ error: String(error) }));`,
          [args],
        ));
    } finally {
      await session.end();
    }
  } finally {
    await driver.stop();
  }
}

// No request interception here: Playwright's routes would carry every bridge call through this
// process. Instead no host name resolves, so the page reaches nothing but the harness.
async function inChromium() {
  const home = isolatedHome();
  let harness;
  let browser;
  try {
    harness = await startHarness(home);
    browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
    });
    const page = await browser.newPage();
    await page.goto(harness.baseUrl, { waitUntil: 'load' });
    return await measure((args) => page.evaluate(pageStep, args).catch((error) => ({ error: error.message })));
  } finally {
    await browser?.close();
    await harness?.stop();
    home.remove();
  }
}

function floor() {
  const out = execFileSync(process.env.FLOOR, [workloadFile, join(process.env.SCRATCH, 'floor.db')], { encoding: 'utf8' });
  return JSON.parse(out);
}

const results = [
  ['web view (tessary, WebDriver)', await inWebView()],
  ['headless Chromium + tessary-harness http', await inChromium()],
  ['C++ straight to SQLite (floor)', floor()],
];

const base = results[results.length - 1][1];
const n = (x) => x.toLocaleString('en-US');
const cell = (ms, floorMs, digits) => `${ms.toFixed(digits).padStart(9)} ms ${`(${(ms / floorMs).toFixed(1)}×)`.padStart(9)}`;
const sqliteVersion = execFileSync('sqlite3', ['--version'], { encoding: 'utf8' }).split(' ')[0];
console.log(`SQL round trips, SQLite ${sqliteVersion}; ratios to the floor in brackets`);
console.log(`${''.padEnd(42)} ${'select by id'.padStart(22)}   ${`execute_batch of ${n(work.insertsPerBatch)}`.padStart(26)}`);
for (const [label, r] of results) {
  console.log(`${label.padEnd(42)} ${cell(r.selectMs, base.selectMs, 3).padStart(22)}   ${cell(r.batchMs, base.batchMs, 1).padStart(26)}`);
}
console.log(`select: one row by id from ${n(work.rows)} rows; per select, median of ${work.selectRounds} rounds of ` +
  `${work.selectsPerRound} back-to-back selects (after ${work.selectWarmup} warm-up) — the web view's clock ticks in 1 ms`);
console.log(`execute_batch: one unit of ${n(work.insertsPerBatch)} INSERTs with 4 values each; median of ${work.batchRuns} units`);
