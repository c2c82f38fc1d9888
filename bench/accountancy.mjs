// Measures the accountancy page on the large-school data set; started by bench/accountancy.sh.
// Every page figure is wall time inside the page (performance.now) from the user's action to the
// visible result, polled each animation frame.
import { spawn, spawnSync } from 'node:child_process';
import os from 'node:os';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';

import { App, harnessBinary } from '../ui/tests/e2e/fixture.js';
import { registerSchool, signIn, waitForPage } from '../ui/tests/e2e/signin-support.js';
import { watchBridge } from './bridge_calls.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const runs = Number(process.env.RUNS) || 5;

function stats(samples) {
  const s = [...samples].sort((a, b) => a - b);
  const pick = (q) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)];
  return { median: pick(0.5), p95: pick(0.95) };
}

const results = [];
function report(name, samples) {
  const { median, p95 } = stats(samples);
  results.push({ name, median, p95 });
  console.log(`${name.padEnd(58)} median ${median.toFixed(1).padStart(8)} ms   p95 ${p95.toFixed(1).padStart(8)} ms`);
}

function sql(dbPath, text) {
  const r = spawnSync('sqlite3', ['-bail', '-cmd', '.timeout 10000', dbPath], { input: text, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`sqlite3: ${r.stderr}`);
  return r.stdout.trim();
}

/** Runs `action` in the page and waits (each frame) until `ready` holds; answers the ms taken. */
/**
 * Times `action` until the first row of the list `container` shows, then on until `rows` rows are
 * drawn; answers both times from the action.
 */
async function firstAndAllRows(page, action, { container, rows }) {
  const first = await timeInPage(page, action, (id) => document.querySelector(`#${id} tbody tr`) !== null, container);
  const rest = await timeInPage(page, () => {}, ({ id, n }) => document.querySelectorAll(`#${id} tbody tr`).length >= n, { id: container, n: rows });
  return { first, all: first + rest };
}

function timeInPage(page, action, ready, arg) {
  return page.evaluate(
    async ({ action, ready, arg }) => {
      // The checks run in the page; they may use messageShown().
      const messageShown = () => document.querySelector('body > .tessary-modal-overlay .tessary-modal-message') !== null;
      const act = new Function('arg', `return (${action})(arg)`);
      const done = new Function('arg', 'messageShown', `return (${ready})(arg)`);
      const start = performance.now();
      act(arg);
      for (;;) {
        if (done(arg, messageShown)) return performance.now() - start;
        await new Promise((resolve) => requestAnimationFrame(resolve));
        if (performance.now() - start > 120000) throw new Error('timed out');
      }
    },
    { action: action.toString(), ready: ready.toString(), arg },
  );
}

// Stands for the page's own check of the same name (timeInPage passes functions as text).
const messageShown = () => messageShown();
const closeMessages = (page) =>
  page.evaluate(() => {
    for (const b of [...document.querySelectorAll('body > .tessary-modal-overlay .tessary-modal-btn-ack')].reverse()) b.click();
  });

// The test fixture: the harness on isolated folders, Chromium, and the update site answered locally.
const app = new App();
await app.start();
const { home, dbPath } = app;
try {
  const { page } = app;
  await waitForPage(page, 'login');
  const code = await registerSchool(page, { username: 'benchadmin', name: 'Bench School' });
  const school = sql(dbPath, `SELECT id FROM schools WHERE school_code = '${code}';`);
  const generated = performance.now();
  sql(dbPath, `.parameter set @school ${school}\n${readFileSync(join(here, 'accountancy_data.sql'), 'utf8')}`);
  console.log(`data set written in ${((performance.now() - generated) / 1000).toFixed(1)} s: ` +
    sql(dbPath, `SELECT (SELECT COUNT(*) FROM students) || ' students, ' || (SELECT COUNT(*) FROM fee_structures) || ' structures, ' ||
      (SELECT COUNT(*) FROM fee_invoices) || ' bills, ' || (SELECT COUNT(*) FROM fee_invoice_lines) || ' lines';`));
  await signIn(page, { code, username: 'benchadmin' });
  console.log(`${runs} runs each (${os.cpus().length} cores, load ${os.loadavg().map((v) => v.toFixed(1)).join(' ')})`);

  // 1. Opening the page: first rows visible (and usable), then every row drawn.
  const firstRows = [];
  const allRows = [];
  for (let i = 0; i < runs + 1; i += 1) {
    await page.click('#navDashboard');
    await page.waitForSelector('.dash-grid');
    const { first, all } = await firstAndAllRows(page, () => document.getElementById('navAccountancy').click(),
      { container: 'invoiceListContainer', rows: 50000 });
    if (i > 0) firstRows.push(first), allRows.push(all); // the first run warms the caches
  }
  report('open Accountancy → first bills visible', firstRows);
  report('open Accountancy → all 50,000 bills drawn', allRows);

  // 2. A bill of five lines with a discount → success message and the list shown again.
  const billTimes = [];
  const openForm = [];
  const structureTimes = [];
  for (let i = 0; i < runs; i += 1) {
    openForm.push(await timeInPage(page, () => document.getElementById('openAddInvoice').click(),
      () => !document.getElementById('invoiceModalOverlay').hidden && document.querySelectorAll('#invStudentId option').length > 5000));
    await page.fill('#invClass', '8');
    await page.fill('#invSection', 'B');
    structureTimes.push(await timeInPage(page, () => document.getElementById('invLoadStructure').click(), messageShown));
    await closeMessages(page);
    await page.fill('#invStudentName', `Bench Pupil ${i}`);
    await page.evaluate(() => document.querySelectorAll('.inv-line-cb').forEach((b) => (b.checked = true)));
    await page.selectOption('#invDiscountType', 'percent');
    await page.fill('#invDiscountValue', '12.5');
    billTimes.push(await timeInPage(page, () => document.querySelector('#invoiceForm button[type="submit"]').click(),
      (n) => messageShown() && document.querySelector('#invoiceListContainer tbody tr td:nth-child(2)')?.textContent === `Bench Pupil ${n}`, i));
    await closeMessages(page);
  }
  report('+ NEW BILL → form with 5,000 students shown', openForm);
  report('LOAD CLASS STRUCTURE → message', structureTimes);
  report('CREATE BILL (5 lines, discount) → message and list again', billTimes);

  // 3. A payment on the newest bill → success message and the list shown again with its status.
  const payTimes = [];
  for (let i = 0; i < runs; i += 1) {
    await page.click('#invoiceListContainer tbody tr:first-child .pay-inv-btn');
    await page.fill('#payAmount', '1');
    payTimes.push(await timeInPage(page, () => document.querySelector('#payForm button[type="submit"]').click(),
      (n) => messageShown() && document.querySelector('#invoiceListContainer tbody tr td:nth-child(5)')?.textContent === `Rs ${(n + 1).toFixed(2)}`, i));
    await closeMessages(page);
  }
  report('SAVE PAYMENT → message and list again', payTimes);

  // 4. The printable bill.
  const printTimes = [];
  for (let i = 0; i < runs; i += 1) {
    printTimes.push(await timeInPage(page, () => document.querySelector('#invoiceListContainer tbody tr:nth-child(3) .print-inv-btn').click(),
      () => !document.getElementById('billPrintOverlay').hidden && document.querySelector('#billPrintArea .bill-sheet') !== null));
    await page.click('#closeBillPrint');
  }
  report('PRINT → sheet shown', printTimes);

  // 5. The ledger: the tab, and one search answered after its debounce.
  const ledgerTimes = [];
  const searchTimes = [];
  for (let i = 0; i < runs; i += 1) {
    await page.evaluate(() => (document.getElementById('ledgerSearch').value = ''));
    ledgerTimes.push(await timeInPage(page, () => document.querySelector('.acct-tab[data-tab="ledger"]').click(),
      () => document.querySelectorAll('#ledgerContainer tbody tr').length >= 5000));
    const total = await timeInPage(page, () => {
      const input = document.getElementById('ledgerSearch');
      input.value = 'gita rai';
      input.dispatchEvent(new Event('input'));
    }, () => { const rows = document.querySelectorAll('#ledgerContainer tbody tr'); return rows.length > 0 && rows.length < 5000; });
    searchTimes.push(total - 250);
    await page.click('.acct-tab[data-tab="bills"]');
  }
  report('LEDGER tab → 5,000 rows', ledgerTimes);
  report('ledger search → rows, after the 250 ms debounce', searchTimes);

  // 6. Reminders: the tab (about 33,000 rows) and a draft.
  const reminderFirst = [];
  const reminderAll = [];
  const draftTimes = [];
  for (let i = 0; i < runs; i += 1) {
    const { first, all } = await firstAndAllRows(page, () => document.querySelector('.acct-tab[data-tab="reminders"]').click(),
      { container: 'reminderListContainer', rows: 33000 });
    reminderFirst.push(first);
    reminderAll.push(all);
    draftTimes.push(await timeInPage(page, () => {
      document.getElementById('reminderDraftText').value = '';
      document.querySelector('#reminderListContainer tbody tr:nth-child(7) .draft-reminder-btn').click();
    }, () => document.getElementById('reminderDraftText').value !== ''));
    await page.click('.acct-tab[data-tab="bills"]');
  }
  report('REMINDERS tab → first rows visible', reminderFirst);
  report('REMINDERS tab → all ~33,000 rows drawn', reminderAll);
  report('DRAFT → text filled', draftTimes);

  // 7. The year rollover, with 200 and with 2,000 structures; each run starts from the same state,
  // with the bills list of the step before drawn and the bridge idle: every write is followed by
  // the sync marks (one unit marking every synced table), and a press queued behind the last
  // run's marks would time them rather than the rollover. Their cost is printed on its own line. ROLLOVER is
  // pressed once the question is on screen (the second animation frame after it was added) and
  // the years read it starts has come back: a person cannot press it sooner, and a press while
  // the compositor still draws the question would time that drawing. The bridge calls are timed
  // from the browser's network events, to split the press into its unit and the rest (drawing
  // the message), and to show the read made while the question is open.
  await page.waitForFunction(() => document.querySelectorAll('#invoiceListContainer tbody tr').length >= 50000, null, { timeout: 120000 });
  const bridge = await watchBridge(page);
  const baseStructures = Number(sql(dbPath, 'SELECT MAX(id) FROM fee_structures;'));
  const baseYears = Number(sql(dbPath, 'SELECT MAX(id) FROM academic_years;'));
  const resetRollover = () =>
    sql(dbPath, `DELETE FROM fee_structures WHERE id > ${baseStructures}; DELETE FROM academic_years WHERE id > ${baseYears};
      UPDATE academic_years SET is_current = (id = ${baseYears});`);
  for (const size of [200, 2000]) {
    if (size === 2000) {
      sql(dbPath, `INSERT INTO fee_structures (school_id, fee_type_id, class_label, section, amount, academic_year, active)
        SELECT school_id, fee_type_id, class_label || '-' || n.value, section, amount, academic_year, 1
        FROM fee_structures, generate_series(1, 9) AS n WHERE id <= ${baseStructures} ORDER BY n.value, id;`);
    }
    const structuresNow = Number(sql(dbPath, 'SELECT MAX(id) FROM fee_structures;'));
    const times = [];
    const reads = [];
    const units = [];
    const marks = [];
    for (let i = 0; i < runs; i += 1) {
      await bridge.idle();
      sql(dbPath, `DELETE FROM fee_structures WHERE id > ${structuresNow}; DELETE FROM academic_years WHERE id > ${baseYears};
        UPDATE academic_years SET is_current = (id = ${baseYears});`);
      await page.click('#openRolloverStub');
      await page.waitForSelector('body > .tessary-modal-overlay .tessary-modal-btn-action');
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      await bridge.idle();
      const asked = bridge.take();
      reads.push(asked.filter((c) => /FROM academic_years/.test(c.what)).reduce((sum, c) => sum + c.ms, 0));
      times.push(await timeInPage(page, () => document.querySelector('body > .tessary-modal-overlay .tessary-modal-btn-action').click(),
        () => document.querySelector('body > .tessary-modal-overlay .tessary-modal-title.success') !== null));
      await closeMessages(page);
      await bridge.idle();
      const calls = bridge.take();
      const took = (pattern) => calls.filter((c) => pattern.test(c.what)).reduce((sum, c) => sum + c.ms, 0);
      // The sync marks are a batch call too: the rollover's unit is the one that writes the years.
      units.push(took(/^plugin:sql\|execute_batch .*\bacademic_years\b/s));
      marks.push(took(/^plugin:sql\|execute_batch .*\bcloud_sync_queue\b/s));
    }
    report(`YEAR ROLLOVER with ${size} structures → message`, times);
    report('  of which: the unit (bridge round trip)', units);
    report('  before it: the years read, while the question is open', reads);
    report('  after it: the sync marks (not in the figure above)', marks);
  }
  resetRollover();
} finally {
  // The folders stay for the bridge figures below.
  await app.browser.close();
  await app.harness.stop();
}

// 8. The bridge itself, without a page: every bill selected to JSON, and a six-statement unit.
const session = spawn(harnessBinary(), ['session'], { cwd: home.root, env: { ...process.env, ...home.env }, stdio: ['pipe', 'pipe', 'inherit'] });
const answers = createInterface({ input: session.stdout });
const pending = [];
answers.on('line', (line) => pending.shift()?.(line));
const ask = (cmd, args) =>
  new Promise((resolve) => {
    pending.push(resolve);
    session.stdin.write(`${JSON.stringify({ cmd, args })}\n`);
  });
const db = 'sqlite:tessary.db';
await ask('plugin:sql|load', { db });
const selectTimes = [];
let bytes = 0;
for (let i = 0; i < runs + 1; i += 1) {
  const start = performance.now();
  const line = await ask('plugin:sql|select', { db, query: 'SELECT * FROM fee_invoices ORDER BY issued_at DESC, id DESC', values: [] });
  const took = performance.now() - start;
  if (i > 0) selectTimes.push(took);
  bytes = line.length;
}
report(`native select of every bill → JSON (${(bytes / 1e6).toFixed(1)} MB)`, selectTimes);
const unitTimes = [];
const [{ id: schoolId }] = JSON.parse(await ask('plugin:sql|select', { db, query: 'SELECT id FROM schools LIMIT 1', values: [] })).value;
for (let i = 0; i < runs + 1; i += 1) {
  const statements = [
    { query: "INSERT INTO fee_invoices (school_id, invoice_no, student_name, amount, status, amount_paid) VALUES (?, ?, 'Unit', 5000, 'unpaid', 0)", values: [schoolId, `BENCH-${i}`] },
    ...Array.from({ length: 5 }, (_, k) => ({
      query: 'INSERT INTO fee_invoice_lines (invoice_id, school_id, fee_type_id, description, amount) VALUES (?,?,NULL,?,1000)',
      values: [{ $lastInsertId: 0 }, schoolId, `line ${k}`],
    })),
  ];
  const start = performance.now();
  const line = await ask('plugin:sql|execute_batch', { db, statements });
  if (!JSON.parse(line).ok) throw new Error(line);
  if (i > 0) unitTimes.push(performance.now() - start);
}
const pragmas = await ask('plugin:sql|select', { db, query: 'SELECT * FROM pragma_journal_mode, pragma_synchronous', values: [] });
report('native six-statement unit (bill and five lines)', unitTimes);
console.log(`load at the end: ${os.loadavg().map((v) => v.toFixed(1)).join(' ')}`);
console.log(`database settings: ${JSON.stringify(JSON.parse(pragmas).value[0])}`);
session.stdin.end();
await new Promise((resolve) => session.once('exit', resolve));
home.remove();
