// The accountancy page in the real program: the bills tab, a Nepali reminder draft and the
// printable bill. Started by accountancy.test.sh inside Xvfb with isolated folders.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { test } from 'node:test';
import { appDataDir, driveProgram, outputDir } from './driven_program.mjs';
import { pageSteps, registerAndSignIn, sqlite, until } from './school_steps.mjs';

const dbFile = join(appDataDir(), 'tessary.db');
const bursar = { name: 'Everest School', phone: '9800000000', email: 'office@everest.example', username: 'bursar', password: 'Blue-Heron-2026' };
const program = driveProgram('accountancy');
const ui = pageSteps(program, { outputDir, prefix: 'accountancy-' });

test('a school with a bill opens on the bills tab', async () => {
  const code = await registerAndSignIn(ui, bursar);
  const [{ id: school }] = sqlite(dbFile, `SELECT id FROM schools WHERE school_code = '${code}';`);
  sqlite(dbFile, `INSERT INTO students (school_id, full_name, class, section, guardian_name, guardian_phone)
      VALUES (${school}, 'Asha Rai', '8', 'A', 'Hari Rai', '9800000001');
    INSERT INTO fee_invoices (school_id, invoice_no, student_name, class_label, description, amount, status, student_id, amount_paid, discount_type, discount_value, due_at)
      VALUES (${school}, 'INV-00012345', 'Asha Rai', '8-A', 'Monthly fee (tuition), Transportation fee', 3600, 'partial', last_insert_rowid(), 1000, 'percent', 10, '2026-12-31');
    INSERT INTO fee_invoice_lines (invoice_id, school_id, fee_type_id, description, amount)
      SELECT id, ${school}, NULL, 'Monthly fee (tuition)', 2500 FROM fee_invoices WHERE invoice_no = 'INV-00012345';
    INSERT INTO fee_invoice_lines (invoice_id, school_id, fee_type_id, description, amount)
      SELECT id, ${school}, NULL, 'Transportation fee', 1500 FROM fee_invoices WHERE invoice_no = 'INV-00012345';`);
  await ui.click('#navAccountancy');
  await ui.waitFor('#invoiceListContainer tbody tr');
  await ui.screenshot('bills');
});

test('the Nepali reminder draft is drawn in Devanagari', async () => {
  await ui.click('.acct-tab[data-tab="reminders"]');
  await ui.waitFor('#reminderListContainer .draft-reminder-btn');
  await ui.click('#reminderListContainer .draft-reminder-btn');
  await ui.click('#reminderLangNp');
  await until('the Nepali draft', async () => (await ui.exec(`return document.getElementById('reminderDraftText').value;`)).startsWith('नमस्कार'));
  assert.equal(spawnSync('fc-list', [':lang=ne'], { encoding: 'utf8' }).stdout.trim() !== '', true, 'a Devanagari font is installed (scripts/install-deps.sh)');
  await ui.screenshot('reminder-nepali');
});

test('PRINT shows the bill sheet over the page', async () => {
  await ui.click('.acct-tab[data-tab="bills"]');
  // The bills panel shows and the bill's row is drawn with its PRINT button before the click.
  const print = '#acctPanelBills:not([hidden]) #invoiceListContainer tr[data-id] .print-inv-btn:not([disabled])';
  await ui.waitFor(print);
  await ui.exec('document.querySelector(arguments[0]).scrollIntoView({ block: "center" });', [print]);
  await ui.click(print);
  // The sheet waits for the bill's lines from the database: slow on a loaded machine. A message
  // instead of the sheet ends the wait and is named.
  const sheet = '#billPrintOverlay:not([hidden]) .bill-sheet';
  await until('the bill sheet or a message', async () => (await ui.shown(sheet)) || (await ui.messages()).length > 0, 90);
  assert.deepEqual(await ui.messages(), [], 'no message instead of the sheet');
  assert.equal(await ui.shown(sheet), true);
  await ui.screenshot('bill-sheet');
});
