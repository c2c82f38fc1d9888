// Fee types, class structures and the year rollover: the seeded catalogue, custom types and
// their refusals, structures feeding the bill form, and rollovers that never double a price.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { closeMessages, expectText, listRows, nextMessage, openAccountancy, openTab, submitBill, waitForDialogs } from './accountancy-support.js';

const app = useApp();
const pageErrors = [];
let schoolId;

const confirmText =
  'One-click academic year rollover (stub):\n\n• Marks a new year as current\n• Does not delete students or invoices\n\nCreate / advance academic year now?';

async function addFeeType(page, code, name, amount) {
  await page.click('#openAddFeeType');
  await page.fill('#ftCode', code);
  await page.fill('#ftName', name);
  await page.fill('#ftAmount', String(amount));
  await page.locator('#feeTypeForm button[type="submit"]').click();
}

async function addStructure(page, { fee, className, section = '', amount, year = '' }) {
  await page.click('#openAddStructure');
  await page.waitForSelector('#structureModalOverlay:not([hidden])');
  await page.selectOption('#fsFeeTypeId', { label: fee });
  await page.fill('#fsClass', className);
  await page.fill('#fsSection', section);
  await page.fill('#fsAmount', String(amount));
  await page.fill('#fsYear', year);
  await page.locator('#structureForm button[type="submit"]').click();
}

/** Presses YEAR ROLLOVER and answers the confirmation. */
async function rollOver(page, confirm = true) {
  await page.click('#openRolloverStub');
  const [dialog] = await waitForDialogs(page);
  assert.equal(dialog.message, confirmText);
  await page.click(confirm ? 'body > .tessary-modal-overlay .tessary-modal-btn-action' : 'body > .tessary-modal-overlay .tessary-modal-btn-ack');
}

function years() {
  return app.db(`SELECT label, is_current, rolled_from FROM academic_years WHERE school_id = ${schoolId} ORDER BY id;`);
}

function structureCount(where = '1') {
  return app.db(`SELECT COUNT(*) AS n FROM fee_structures WHERE school_id = ${schoolId} AND ${where};`)[0].n;
}

app.test('a new school lists the five standard fee types; custom codes are upper-cased and unique', async ({ page }) => {
  page.on('pageerror', (error) => pageErrors.push(error.message));
  ({ schoolId } = await openAccountancy(app));
  await openTab(page, 'catalog');
  await page.waitForSelector('#feeTypeContainer tbody tr');
  assert.deepEqual(await listRows(page, 'feeTypeContainer'), [
    ['ADMISSION', 'Admission fee', 'Rs 5000.00', 'Standard', 'OFF'],
    ['ANNUAL', 'Annual fee', 'Rs 8000.00', 'Standard', 'OFF'],
    ['LAB_SIM', 'Lab sim access (optional)', 'Rs 500.00', 'Standard', 'OFF'],
    ['MONTHLY', 'Monthly fee (tuition)', 'Rs 2500.00', 'Standard', 'OFF'],
    ['TRANSPORT', 'Transportation fee', 'Rs 1500.00', 'Standard', 'OFF'],
  ]);
  // The start, the tab and the form each seed; still five rows.
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM fee_types WHERE school_id = ${schoolId};`)[0].n, 5);

  await addFeeType(page, ' exam_fee ', 'Exam fee', 750);
  await expectText(page, 'Fee type saved.', 'success');
  assert.deepEqual((await listRows(page, 'feeTypeContainer')).at(-1), ['EXAM_FEE', 'Exam fee', 'Rs 750.00', 'Custom', 'OFF']);
  await addFeeType(page, 'Exam_Fee', 'Again', 1);
  await expectText(page, 'That fee code already exists.', 'error');
  await page.click('#cancelFeeTypeModal');
  await addFeeType(page, '', 'No code', 1);
  await expectText(page, 'Code and name required.', 'error');
  await page.click('#cancelFeeTypeModal');

  // Switched off, a type stays listed with a pill, and its code stays taken.
  await page.locator('#feeTypeContainer tr', { hasText: 'EXAM_FEE' }).locator('.deactivate-ft').click();
  await page.waitForSelector('#feeTypeContainer tr:last-child .status-pill');
  await addFeeType(page, 'EXAM_FEE', 'Again', 1);
  await expectText(page, 'That fee code already exists.', 'error');
  await page.click('#cancelFeeTypeModal');
});

app.test('fee-type and structure amounts beyond Rs 1,000,000,000 are refused with a message and store nothing', async ({ page }) => {
  const tooLarge = 'Amounts above Rs 1000000000.00 are not accepted.';
  const typeCount = () => app.db(`SELECT COUNT(*) AS n FROM fee_types WHERE school_id = ${schoolId};`)[0].n;
  const typesBefore = typeCount();
  for (const amount of ['1e308', '1000000000.01']) {
    await addFeeType(page, 'HUGE', 'Huge fee', amount);
    await expectText(page, tooLarge, 'error');
    assert.equal(await page.isVisible('#feeTypeModalOverlay'), true, amount);
    await page.click('#cancelFeeTypeModal');
  }
  assert.equal(typeCount(), typesBefore);

  await openTab(page, 'structures');
  for (const amount of ['1e308', '1000000000.01']) {
    await addStructure(page, { fee: 'Monthly fee (tuition) (MONTHLY)', className: '8', amount });
    await expectText(page, tooLarge, 'error');
    assert.equal(await page.isVisible('#structureModalOverlay'), true, amount);
    await page.click('#cancelStructureModal');
  }
  assert.equal(structureCount(), 0);
});

app.test('structures: added, listed, deleted, and loaded into the bill form preferring the current year', async ({ page }) => {
  await openTab(page, 'structures');
  await page.waitForFunction(() => document.getElementById('feeStructureContainer').textContent.includes('No structures yet'));
  await page.click('#openAddStructure');
  await page.fill('#fsClass', '');
  await page.locator('#structureForm button[type="submit"]').click();
  await expectText(page, 'Fee type and class required.', 'error');
  await page.click('#cancelStructureModal');

  await addStructure(page, { fee: 'Monthly fee (tuition) (MONTHLY)', className: '8', amount: 2600, year: '2081/82' });
  await expectText(page, 'Fee structure saved.', 'success');
  await addStructure(page, { fee: 'Monthly fee (tuition) (MONTHLY)', className: '8', amount: 2800 });
  await expectText(page, 'Fee structure saved.', 'success');
  await addStructure(page, { fee: 'Transportation fee (TRANSPORT)', className: '8', section: 'B', amount: 1700 });
  await expectText(page, 'Fee structure saved.', 'success');
  await addStructure(page, { fee: 'Admission fee (ADMISSION)', className: '10', amount: 0 });
  await expectText(page, 'Fee structure saved.', 'success');
  assert.deepEqual(await listRows(page, 'feeStructureContainer'), [
    ['10', '—', 'Admission fee', 'Rs 0.00', '—', 'DEL'],
    ['8', '—', 'Monthly fee (tuition)', 'Rs 2600.00', '2081/82', 'DEL'],
    ['8', '—', 'Monthly fee (tuition)', 'Rs 2800.00', '—', 'DEL'],
    ['8', 'B', 'Transportation fee', 'Rs 1700.00', '—', 'DEL'],
  ]);
  await page.locator('#feeStructureContainer tr', { hasText: 'Admission fee' }).locator('.del-fs').click();
  await page.waitForFunction(() => document.querySelectorAll('#feeStructureContainer tbody tr').length === 3);

  // No current year: the untagged price wins over another year's; section A gets no transport.
  await page.click('#openAddInvoice');
  await page.waitForSelector('#invoiceModalOverlay:not([hidden])');
  await page.click('#invLoadStructure');
  await expectText(page, 'Enter class first.', 'error');
  await page.fill('#invClass', '9');
  await page.click('#invLoadStructure');
  await expectText(page, 'No fee structure for this class/section.', 'info');
  await page.fill('#invClass', '8');
  await page.fill('#invSection', 'A');
  await page.click('#invLoadStructure');
  await expectText(page, 'Loaded 2 structure line(s).', 'success');
  const checks = () => page.$$eval('.inv-line-cb', (boxes) => boxes.filter((b) => b.checked).map((b) => b.nextElementSibling.textContent));
  assert.deepEqual(await checks(), ['Monthly fee (tuition) — Rs 2800']);

  // With 2081/82 as the current year its price wins.
  app.db(`INSERT INTO academic_years (school_id, label, is_current) VALUES (${schoolId}, '2081/82', 1);`);
  await page.click('#cancelInvoiceModal');
  await page.click('#openAddInvoice');
  await page.waitForSelector('#invoiceModalOverlay:not([hidden])');
  await page.fill('#invSection', 'B');
  await page.click('#invLoadStructure');
  await expectText(page, 'Loaded 3 structure line(s).', 'success');
  assert.deepEqual(await checks(), ['Monthly fee (tuition) — Rs 2600', 'Transportation fee — Rs 1700']);
  await page.click('#cancelInvoiceModal');
  app.db(`DELETE FROM academic_years WHERE school_id = ${schoolId};`);
});

app.test('rollovers: first year, the next, no doubled structures, cancel and a failure change nothing', async ({ page }) => {
  const y = new Date().getFullYear();
  const first = `${y}/${String(y + 1).slice(-2)}`;
  await rollOver(page, false);
  await page.waitForTimeout(300);
  assert.deepEqual(years(), []);

  const before = structureCount();
  await rollOver(page);
  await expectText(page, `Academic year set to ${first}. Structures copied for the new year.`, 'success');
  assert.deepEqual(years(), [{ label: first, is_current: 1, rolled_from: null }]);
  // One copy per (fee type, class, section): the two monthly prices of class 8 give one.
  assert.equal(structureCount(`academic_year = '${first}'`), 2);
  assert.equal(structureCount(), before + 2);

  await rollOver(page);
  await expectText(page, `Academic year set to ${y}-next. Structures copied for the new year.`, 'success');
  assert.deepEqual(years(), [
    { label: first, is_current: 0, rolled_from: null },
    { label: `${y}-next`, is_current: 1, rolled_from: first },
  ]);
  assert.equal(structureCount(`academic_year = '${y}-next'`), 2);
  assert.deepEqual(
    app.db(`SELECT amount FROM fee_structures WHERE school_id = ${schoolId} AND academic_year = '${y}-next' ORDER BY id;`),
    app.db(`SELECT amount FROM fee_structures WHERE school_id = ${schoolId} AND academic_year = '${first}' ORDER BY id;`),
  );
  for (let i = 0; i < 3; i += 1) {
    await rollOver(page);
    await nextMessage(page);
    await closeMessages(page);
  }
  assert.equal(structureCount(), before + 2 * 5, 'each rollover copies each key once');
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM academic_years WHERE school_id = ${schoolId} AND is_current = 1;`)[0].n, 1);

  // A copy that fails mid-unit leaves the years and structures exactly as they were.
  const yearsBefore = years();
  const countBefore = structureCount();
  app.db(`CREATE TRIGGER refuse_copy BEFORE INSERT ON fee_structures BEGIN SELECT RAISE(ABORT, 'copy refused'); END;`);
  await rollOver(page);
  const failed = await nextMessage(page);
  assert.match(failed.message, /^Rollover stub error: .*copy refused/);
  await closeMessages(page);
  app.db('DROP TRIGGER refuse_copy;');
  assert.deepEqual(years(), yearsBefore);
  assert.equal(structureCount(), countBefore);
});

app.test('the years are read while the question is open: a failed read writes nothing, a change meanwhile is followed', async ({ page }) => {
  const lastStructure = app.db('SELECT MAX(id) AS id FROM fee_structures;')[0].id;
  const setYears = (rows) =>
    app.db(`DELETE FROM academic_years WHERE school_id = ${schoolId};` +
      rows.map(([label, current]) => `INSERT INTO academic_years (school_id, label, is_current) VALUES (${schoolId}, '${label}', ${current});`).join(''));
  const isYearsRead = (request) => /FROM academic_years WHERE school_id=\? ORDER BY created_at DESC, id DESC/.test(request.postData() ?? '');

  setYears([['2081/82', 1]]);
  const refuseRead = async (route) => {
    if (!isYearsRead(route.request())) return route.fallback();
    return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: false, error: 'disk I/O error' }) });
  };
  await page.route('**/__tessary/invoke', refuseRead);
  try {
    await rollOver(page);
    await expectText(page, 'Rollover stub error: disk I/O error', 'error');
  } finally {
    await page.unroute('**/__tessary/invoke', refuseRead);
  }
  assert.deepEqual(years(), [{ label: '2081/82', is_current: 1, rolled_from: null }]);
  assert.equal(structureCount(`id > ${lastStructure}`), 0);

  // Another window rolls over (or makes the first year) after the read and before ROLLOVER: the
  // rollover follows the years as they are then, never the ones read.
  // Cases: [years when the question opens, what the other window writes, years afterwards].
  const cases = [
    [
      [['2081/82', 1]],
      `UPDATE academic_years SET is_current = 0 WHERE school_id = ${schoolId};
       INSERT INTO academic_years (school_id, label, is_current, rolled_from) VALUES (${schoolId}, '2081-next', 1, '2081/82');`,
      [['2081/82', 0, null], ['2081-next', 0, '2081/82'], ['2081-next-next', 1, '2081-next']],
    ],
    [[], `INSERT INTO academic_years (school_id, label, is_current) VALUES (${schoolId}, '2090/91', 1);`, [['2090/91', 0, null], ['2090-next', 1, '2090/91']]],
  ];
  for (const [start, meanwhile, expected] of cases) {
    setYears(start);
    const read = page.waitForResponse((response) => isYearsRead(response.request()));
    await page.click('#openRolloverStub');
    await waitForDialogs(page);
    await (await read).finished();
    app.db(meanwhile);
    await page.click('body > .tessary-modal-overlay .tessary-modal-btn-action');
    await expectText(page, `Academic year set to ${expected.at(-1)[0]}. Structures copied for the new year.`, 'success');
    assert.deepEqual(years(), expected.map(([label, is_current, rolled_from]) => ({ label, is_current, rolled_from })));
  }
  app.db(`DELETE FROM fee_structures WHERE id > ${lastStructure}; DELETE FROM academic_years WHERE school_id = ${schoolId};`);
});

app.test('a rollover copies one source per key: the previous year\'s row, else the newest', async ({ page }) => {
  app.db(`DELETE FROM fee_structures WHERE school_id = ${schoolId}; DELETE FROM academic_years WHERE school_id = ${schoolId};
    INSERT INTO academic_years (school_id, label, is_current) VALUES (${schoolId}, '2081/82', 1);`);
  const fee = Object.fromEntries(app.db(`SELECT code, id FROM fee_types WHERE school_id = ${schoolId};`).map((t) => [t.code, t.id]));
  // [fee, class, section, amount, year, active, school]: rows in id order
  const rows = [
    ['MONTHLY', '1', null, 100, null], ['MONTHLY', '1', null, 110, '2081/82'], ['MONTHLY', '1', null, 120, null],
    ['MONTHLY', '2', null, 200, null], ['MONTHLY', '2', '', 210, null],
    ['TRANSPORT', '1', 'A', 300, '2079/80'], ['TRANSPORT', '1', 'A', 310, null],
    ['TRANSPORT', '2', 'B', 400, '2081/82'], ['TRANSPORT', '2', 'B', 410, '2081/82'],
    ['TRANSPORT', '3', null, 500, null, 0],
    ['MONTHLY', '3', null, 600, '2081-next'], ['MONTHLY', '3', null, 610, null],
    ['MONTHLY', '4', null, 700, null, 1, schoolId + 1000],
  ];
  const text = (v) => (v === null ? 'NULL' : `'${v}'`);
  app.db(rows.map(([code, cls, section, amount, year, active = 1, school = schoolId]) =>
    `INSERT INTO fee_structures (school_id, fee_type_id, class_label, section, amount, academic_year, active)
     VALUES (${school}, ${fee[code]}, '${cls}', ${text(section)}, ${amount}, ${text(year)}, ${active});`).join('\n'));

  await rollOver(page);
  await expectText(page, 'Academic year set to 2081-next. Structures copied for the new year.', 'success');
  await closeMessages(page);
  const copied = app.db(`SELECT fee_type_id, class_label, section, amount, active FROM fee_structures
    WHERE school_id = ${schoolId} AND academic_year = '2081-next' AND amount <> 600 ORDER BY id;`);
  assert.deepEqual(copied, [
    { fee_type_id: fee.MONTHLY, class_label: '1', section: null, amount: 110, active: 1 }, // the previous year's row
    { fee_type_id: fee.MONTHLY, class_label: '2', section: '', amount: 210, active: 1 }, // no section and "" are one key
    { fee_type_id: fee.TRANSPORT, class_label: '1', section: 'A', amount: 310, active: 1 }, // an older year loses to the newest
    { fee_type_id: fee.TRANSPORT, class_label: '2', section: 'B', amount: 410, active: 1 }, // two of the previous year: the newest
  ]);
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM fee_structures WHERE school_id = ${schoolId + 1000};`)[0].n, 1, 'another school untouched');
  app.db(`DELETE FROM fee_structures WHERE school_id IN (${schoolId}, ${schoolId + 1000}); DELETE FROM academic_years WHERE school_id = ${schoolId};`);
});

app.test('every type switched off: nothing is reseeded and the bill form has no lines', async ({ page }) => {
  await openTab(page, 'catalog');
  await page.waitForSelector('#feeTypeContainer .deactivate-ft');
  while ((await page.locator('#feeTypeContainer .deactivate-ft').count()) > 0) {
    const n = await page.locator('#feeTypeContainer .deactivate-ft').count();
    await page.locator('#feeTypeContainer .deactivate-ft').first().click();
    await page.waitForFunction((left) => document.querySelectorAll('#feeTypeContainer .deactivate-ft').length < left, n);
  }
  await page.click('#openAddInvoice');
  await page.waitForSelector('#invoiceModalOverlay:not([hidden])');
  assert.equal(await page.textContent('#invLineChecks'), 'No fee types yet.');
  await page.click('#cancelInvoiceModal');
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM fee_types WHERE school_id = ${schoolId};`)[0].n, 6);
  assert.deepEqual(pageErrors, []);
});
