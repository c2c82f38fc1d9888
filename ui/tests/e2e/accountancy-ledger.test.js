// The ledger (one row per student and class label, searched as the user types) and the reminder
// drafts in English and Nepali; a search reads the bills again, the last search winning.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { addStudents, expectText, listRows, openAccountancy, openTab, sqlText } from './accountancy-support.js';

const app = useApp();
const pageErrors = [];
let schoolId;

function addBill(studentName, { amount, paid = 0, status = 'unpaid', classLabel = '8-A', due = null, student = true, no }) {
  const studentId = student ? `(SELECT id FROM students WHERE school_id = ${schoolId} AND full_name = ${sqlText(studentName)})` : 'NULL';
  app.db(`INSERT INTO fee_invoices (school_id, invoice_no, student_name, class_label, amount, amount_paid, status, student_id, due_at)
    VALUES (${schoolId}, ${sqlText(no)}, ${sqlText(studentName)}, ${sqlText(classLabel)}, ${amount}, ${paid}, ${sqlText(status)}, ${studentId}, ${sqlText(due)});`);
}

app.test('the ledger sums a student\'s bills and the search finds names case-blind anywhere', async ({ page }) => {
  page.on('pageerror', (error) => pageErrors.push(error.message));
  ({ schoolId } = await openAccountancy(app, { name: 'Everest School' }));
  addStudents(app, schoolId, [
    { name: 'Ram Sharma', guardian: 'Hari Sharma', phone: '9800000001' },
    { name: 'Shriram', guardian: 'Gita', phone: null },
    { name: 'Sita Rai', guardian: null, phone: null },
  ]);
  addBill('Ram Sharma', { amount: 1000, paid: 1000, status: 'paid', no: 'INV-1' });
  addBill('Ram Sharma', { amount: 2000, paid: 500, status: 'partial', no: 'INV-2', due: '2026-12-31' });
  addBill('Ram Sharma', { amount: 1500, no: 'INV-3' });
  addBill('Shriram', { amount: 700, no: 'INV-4', classLabel: null });
  addBill('Walk In', { amount: 300, no: 'INV-5', student: false });
  addBill('Walk In', { amount: 200, no: 'INV-6', student: false });

  await openTab(page, 'ledger');
  await page.waitForSelector('#ledgerContainer tbody tr');
  const ledger = await listRows(page, 'ledgerContainer');
  assert.deepEqual(ledger.slice(0, 2), [
    ['Ram Sharma', '8-A', '3', 'Rs 4500.00', 'Rs 1500.00', 'Rs 3000.00'],
    ['Shriram', '—', '1', 'Rs 700.00', 'Rs 0.00', 'Rs 700.00'],
  ]);
  // Bills for a typed name are not merged, even under the same name.
  assert.deepEqual(ledger.slice(2).map((r) => r[3]).sort(), ['Rs 200.00', 'Rs 300.00']);
  assert.deepEqual(ledger.slice(2).map((r) => r[0]), ['Walk In', 'Walk In']);

  await page.fill('#ledgerSearch', 'RAM');
  await page.waitForFunction(() => document.querySelectorAll('#ledgerContainer tbody tr').length === 2);
  assert.deepEqual((await listRows(page, 'ledgerContainer')).map((r) => r[0]), ['Ram Sharma', 'Shriram']);
  await page.fill('#ledgerSearch', 'nobody');
  await page.waitForFunction(() => document.getElementById('ledgerContainer').textContent === 'No ledger entries yet.');
});

app.test('reminders list what is left and draft it in English and Nepali', async ({ page, context }) => {
  await openTab(page, 'reminders');
  await page.waitForSelector('#reminderListContainer tbody tr');
  const rows = await listRows(page, 'reminderListContainer');
  assert.deepEqual(rows.map((r) => r[0]).sort(), ['INV-2', 'INV-3', 'INV-4', 'INV-5', 'INV-6'], 'paid bills are left out');
  const byNo = Object.fromEntries(rows.map((r) => [r[0], r]));
  assert.deepEqual(byNo['INV-2'], ['INV-2', 'Ram Sharma', 'Rs 1500.00', '9800000001', 'DRAFT']);
  assert.deepEqual(byNo['INV-4'].slice(3), ['Gita', 'DRAFT']);
  assert.deepEqual(byNo['INV-5'].slice(3), ['—', 'DRAFT']);
  assert.equal(await page.isVisible('#reminderDraftBox'), false);

  const draft = (no) => page.locator('#reminderListContainer tr', { hasText: no }).locator('.draft-reminder-btn').click();
  await draft('INV-2');
  assert.equal(
    await page.inputValue('#reminderDraftText'),
    'Dear Hari Sharma,\n\nThis is a fee reminder from Everest School.\nStudent: Ram Sharma (8-A)\nInvoice: INV-2\nAmount remaining: Rs 1500.00\n' +
      'Due date: 2026-12-31\n\nPlease clear the balance at your earliest convenience. Thank you.\n— Everest School\n(Guardian phone on file: 9800000001)',
  );
  // Edits are replaced by the other language's draft of the same bill.
  await page.fill('#reminderDraftText', 'edited');
  await page.click('#reminderLangNp');
  assert.match(await page.inputValue('#reminderDraftText'), /^नमस्कार Hari Sharmaजी,\n\nEverest School बाट जानकारी: विद्यार्थी Ram Sharma \(8-A\) को शुल्क बाँकी छ।/);
  await app.screenshot('accountancy-reminder-nepali');
  // The language stays for the next draft; a bill without a student has no guardian line.
  await draft('INV-5');
  const walkIn = await page.inputValue('#reminderDraftText');
  assert.ok(walkIn.startsWith('नमस्कार Guardianजी,'));
  assert.ok(!walkIn.includes('Contact'));
  assert.ok(walkIn.endsWith('\n\nकृपया छिटो भुक्तानी गर्नुहोस्। धन्यवाद।\n— Everest School'));

  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.click('#copyReminderDraft');
  await expectText(page, 'Reminder draft copied. Paste into SMS or WhatsApp.', 'success');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), walkIn);
  assert.deepEqual(pageErrors, []);
});

/** Waits until the ledger shows the rows of a finished read (a table or the empty note) other than `before`. */
async function ledgerSettled(page, before) {
  await page.waitForFunction((previous) => {
    const text = document.getElementById('ledgerContainer').textContent;
    return text !== previous && (text === 'No ledger entries yet.' || document.querySelector('#ledgerContainer tbody tr'));
  }, before);
  return listRows(page, 'ledgerContainer');
}

app.test('the search reads the bills again: a bill made after the tab opened is found by its name', async ({ page }) => {
  await openTab(page, 'ledger');
  await page.fill('#ledgerSearch', '');
  await page.waitForFunction(() => document.querySelectorAll('#ledgerContainer tbody tr').length === 4);
  const before = await page.textContent('#ledgerContainer');
  // Made meanwhile, on another computer or on the BILLS tab.
  addBill('Kamala Devi', { amount: 900, paid: 100, status: 'partial', no: 'INV-7', classLabel: '9-B', student: false });
  await page.fill('#ledgerSearch', 'kamala');
  assert.deepEqual(await ledgerSettled(page, before), [['Kamala Devi', '9-B', '1', 'Rs 900.00', 'Rs 100.00', 'Rs 800.00']]);
});

app.test('a slow read of an earlier search never replaces the answer to a later one', async ({ page }) => {
  let release;
  const held = new Promise((resolve) => (release = resolve));
  const holdRam = async (route) => {
    const { args } = JSON.parse(route.request().postData() ?? '{}');
    if (String(args?.query ?? '').includes('FROM fee_invoices') && JSON.stringify(args?.values ?? []).includes('%ram%')) await held;
    await route.fallback();
  };
  await page.route('**/__tessary/invoke', holdRam);
  try {
    const before = await page.textContent('#ledgerContainer');
    const ramAsked = page.waitForRequest((request) => (request.postData() ?? '').includes('%ram%'));
    await page.fill('#ledgerSearch', 'ram');
    await ramAsked;
    await page.fill('#ledgerSearch', 'walk');
    assert.deepEqual((await ledgerSettled(page, before)).map((r) => r[0]), ['Walk In', 'Walk In']);
    const ramAnswered = page.waitForResponse((response) => (response.request().postData() ?? '').includes('%ram%'));
    release();
    await ramAnswered;
    // Two frames after the late answer arrived: it had its chance to be drawn.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    assert.deepEqual((await listRows(page, 'ledgerContainer')).map((r) => r[0]), ['Walk In', 'Walk In']);
  } finally {
    release();
    await page.unroute('**/__tessary/invoke', holdRam);
  }
  await page.fill('#ledgerSearch', '');
  assert.deepEqual(pageErrors, []);
});
