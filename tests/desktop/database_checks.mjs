// The school database across starts of the real program: the page's first load creates and
// migrates tessary.db, a later start repairs the fiscal tables before the page asks for the
// database, and a database another program holds locked does not keep the window from showing.
// Started by database.test.sh inside Xvfb with isolated folders; the tests run in order and
// share the data folder.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { appDataDir, appPage as page, driveProgram, outputDir } from './driven_program.mjs';
import { sqlite as sqliteOn, until as waitUntil } from './school_steps.mjs';

const dbPath = join(appDataDir(), 'tessary.db');
const DB = 'sqlite:tessary.db';
const ALL_VERSIONS = Array.from({ length: 16 }, (_, i) => i + 1);
// The start-up repair gives up after one short wait on a locked database; a start that waited
// on each of its statements in turn would take well over 20 s. A locked start may take this much
// longer than the slowest unlocked start of this file, so a loaded machine's slow starts do not
// count against it.
const LOCKED_START_EXTRA_SECONDS = 6;
let slowestStartMs = 0;
// Each test starts and ends its own sessions on the one driver.
const program = driveProgram('database', { session: false });

/** Runs SQL on tessary.db with the sqlite3 command-line tool; answers rows. */
const sqlite = (sql) => sqliteOn(dbPath, sql);

const appliedVersions = () => sqlite('SELECT version FROM applied_migrations ORDER BY version').map((r) => r.version);
const feeInvoiceColumns = () => sqlite("SELECT count(*) AS n FROM pragma_table_info('fee_invoices')")[0].n;
const repairKey = () =>
  sqlite(`SELECT (SELECT count(*) FROM sqlite_master WHERE name = 'tessary_schema_meta') AS has_table`)[0].has_table
    ? sqlite("SELECT v FROM tessary_schema_meta WHERE k = 'accountancy_repair_121'").map((r) => r.v)
    : [];

/** The program processes WebKitWebDriver started (its direct children named tessary). */
function programPids() {
  const pids = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const text = readFileSync(`/proc/${name}/stat`, 'utf8');
      const close = text.lastIndexOf(')');
      const ppid = Number(text.slice(close + 2).split(' ')[1]);
      if (ppid === program.driver.child.pid && text.slice(text.indexOf('(') + 1, close) === 'tessary') pids.push(Number(name));
    } catch {
      // ended meanwhile
    }
  }
  return pids;
}

const until = (what, check, seconds = 10) => waitUntil(what, check, seconds);

/** One start of the program under WebDriver; the view shows nothing until the test navigates. */
async function startProgram() {
  const started = Date.now();
  const session = await program.startSession();
  slowestStartMs = Math.max(slowestStartMs, Date.now() - started);
  return session;
}

/** Ends the session and waits for the program to be gone, so the next start is a new process. */
async function stopProgram(session) {
  await session.end();
  await until('the program to end after its session', () => programPids().length === 0);
}

/** Waits for the page's own start-up to load the database and run the interface's statements. */
async function waitForThePagesLoad() {
  const loaded = () => {
    try {
      return appliedVersions().join() === ALL_VERSIONS.join() && feeInvoiceColumns() === 17;
    } catch {
      return false;  // the file may not exist yet, or be busy with the migrations
    }
  };
  await until('the page to load and migrate tessary.db', loaded, 20);
}

test('first start: the page\'s first load creates tessary.db, migrated, with 17 fee_invoices columns', async () => {
  const session = await startProgram();
  try {
    assert.equal(existsSync(dbPath), false, 'tessary.db exists before the page asked for it');
    await session.navigate(page);
    await waitForThePagesLoad();

    assert.ok(existsSync(dbPath), `no database at ${dbPath}`);
    assert.deepEqual(appliedVersions(), ALL_VERSIONS);
    assert.equal(feeInvoiceColumns(), 17);
    assert.deepEqual(repairKey(), [], 'a first start has nothing to repair');

    // School data the second start must keep.
    const stored = await session.invoke('plugin:sql|execute', {
      db: DB,
      query: 'INSERT INTO schools (school_name, school_code, username, password_hash) VALUES (?, ?, ?, ?)',
      values: ['Kept School', 'TESSARY-2001', 'kept', 'x'],
    });
    assert.equal(stored.ok, true, JSON.stringify(stored));
  } finally {
    await stopProgram(session);
  }
});

test('second start: the start-up repair runs and stores its key before the page loads the database', async () => {
  const session = await startProgram();
  try {
    // The program is up but its page has not asked for the database yet.
    assert.deepEqual(repairKey(), ['1']);
    assert.deepEqual(appliedVersions(), ALL_VERSIONS.filter((v) => v < 15), 'the repair did not forget migrations 15 and up');

    await session.navigate(page);
    await waitForThePagesLoad();
    assert.deepEqual(appliedVersions(), ALL_VERSIONS, 'the page\'s load did not apply migrations 15 and 16 again');
    assert.equal(feeInvoiceColumns(), 17);
    assert.deepEqual(repairKey(), ['1']);
    assert.deepEqual(sqlite("SELECT school_name FROM schools WHERE username = 'kept'"), [{ school_name: 'Kept School' }]);
  } finally {
    await stopProgram(session);
  }
});

test('a start on a database another program holds locked still shows the window', async () => {
  const holder = spawn('sqlite3', [dbPath], { stdio: ['pipe', 'ignore', 'pipe'] });
  let session;
  try {
    holder.stdin.write('BEGIN EXCLUSIVE;\n');
    const locked = () => {
      const r = spawnSync('sqlite3', [dbPath, 'SELECT count(*) FROM sqlite_master'], { encoding: 'utf8' });
      return r.status !== 0 && /locked/.test(r.stderr);
    };
    await until('sqlite3 to hold the database locked', locked, 5);

    // The window is mapped before the start-up repair runs, but nothing in it (nor the WebDriver
    // connection) works until the main loop runs, which is after the repair.
    const started = Date.now();
    const limitMs = slowestStartMs + LOCKED_START_EXTRA_SECONDS * 1000;
    session = await Promise.race([
      startProgram(),
      sleep(limitMs, null, { ref: false }).then(() =>
        assert.fail(`the program did not come up within ${limitMs / 1000} s on a locked database ` +
          `(an unlocked start took up to ${slowestStartMs / 1000} s)`)),
    ]);
    await session.navigate(page);
    await until('the page to finish loading', async () => (await session.exec('return document.readyState;')) === 'complete', 10);
    const [pid] = programPids();
    const shown = spawnSync('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid), '--name', '^Tessary$'], { encoding: 'utf8' });
    assert.ok(shown.status === 0 && shown.stdout.trim() !== '', 'no visible window titled "Tessary"');
    console.log(`# page shown ${Date.now() - started} ms after the start (database locked)`);
    assert.ok(locked(), 'the database was no longer locked when the window showed');
    writeFileSync(join(outputDir, 'database-locked.png'), await session.screenshot());
  } finally {
    if (session) await stopProgram(session);
    holder.stdin.end('ROLLBACK;\n');
    await new Promise((done) => (holder.exitCode !== null ? done() : holder.once('exit', done)));
  }
});
