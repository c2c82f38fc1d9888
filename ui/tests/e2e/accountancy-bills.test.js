// Bills and payments as the bursar uses them: a bill from fee lines with a discount, its printed
// sheet, part payments, and the ways a bill or a payment could go wrong (double clicks, a stale
// list, a line that fails, another school's bill, markup in names).
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import {
  addStudents,
  closeMessages,
  expectText,
  listRows,
  nextMessage,
  openAccountancy,
  storedBills,
  submitBill,
  submitPayment,
} from './accountancy-support.js';

const app = useApp();
const texts = {
  paymentConflict:
    'This bill changed before the payment was saved, so nothing was recorded. The list is shown again: check the bill and enter the payment again.',
};
const pageErrors = [];
let schoolId;

app.test('a bill from two fee lines with 10 % off, printed, then paid in two parts', async ({ page }) => {
  page.on('pageerror', (error) => pageErrors.push(error.message));
  ({ schoolId } = await openAccountancy(app));
  assert.equal(await page.textContent('#invoiceListContainer'), 'No bills yet. Create a fee bill to start the ledger.');
  addStudents(app, schoolId, [{ name: 'Asha Rai', className: '8', section: 'A', guardian: 'Hari Rai', phone: '9800000001' }]);

  await submitBill(page, {
    student: 'Asha Rai (8-A)',
    lines: ['Monthly fee (tuition)', 'Transportation fee'],
    discountType: 'percent',
    discountValue: 10,
    dueAt: '2026-12-31',
  });
  const created = await nextMessage(page);
  assert.match(created.message, /^Bill INV-\d{8} created \(discount Rs 400\.00\)\.$/);
  assert.equal(created.kind, 'success');
  await closeMessages(page);
  const invoiceNo = created.message.match(/INV-\d{8}/)[0];
  // The fee lines are labels alone: no text (a "," once) stands between them.
  const lineNodes = await page.evaluate(() =>
    [...document.getElementById('invLineChecks').childNodes].map((node) => (node.nodeType === Node.ELEMENT_NODE ? node.tagName : node.textContent)),
  );
  assert.ok(lineNodes.length >= 2 && lineNodes.every((node) => node === 'LABEL'), JSON.stringify(lineNodes));

  const [bill] = storedBills(app, schoolId);
  assert.deepEqual(
    { ...bill, id: undefined, issued_at: undefined, school_id: undefined },
    {
      id: undefined, school_id: undefined, issued_at: undefined, invoice_no: invoiceNo, student_name: 'Asha Rai', class_label: '8-A',
      description: 'Monthly fee (tuition), Transportation fee', amount: 3600.0, status: 'unpaid', paid_at: null,
      student_id: bill.student_id, amount_paid: 0.0, discount_type: 'percent', discount_value: 10.0, discount_reason: null,
      due_at: '2026-12-31', academic_year: null,
    },
  );
  assert.ok(bill.student_id > 0);
  assert.deepEqual(app.db(`SELECT description, amount, fee_type_id IS NOT NULL AS typed FROM fee_invoice_lines WHERE invoice_id = ${bill.id} ORDER BY id;`), [
    { description: 'Monthly fee (tuition)', amount: 2500.0, typed: 1 },
    { description: 'Transportation fee', amount: 1500.0, typed: 1 },
  ]);
  await page.waitForSelector('#invoiceListContainer tbody tr');
  assert.deepEqual(await listRows(page, 'invoiceListContainer'), [[invoiceNo, 'Asha Rai', '8-A', 'Rs 3600.00', 'Rs 0.00', 'Rs 3600.00', 'unpaid', 'PRINTPAY']]);

  // The printed sheet: lines at full price, the discount row, the discounted total.
  await page.locator('#invoiceListContainer .print-inv-btn').click();
  await page.waitForSelector('#billPrintOverlay:not([hidden]) .bill-sheet');
  assert.deepEqual(await listRows(page, 'billPrintArea'), [
    ['Monthly fee (tuition)', '2500.00'],
    ['Transportation fee', '1500.00'],
    ['Discount (10%)', '—'],
  ]);
  assert.deepEqual(
    await page.$$eval('#billPrintArea tfoot tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent))),
    [['TOTAL DUE', '3600.00'], ['Paid', '0.00'], ['REMAINING', '3600.00']],
  );
  assert.equal(await page.textContent('#billPrintArea .bill-logo-fallback'), '🧬');
  await app.screenshot('accountancy-bill-sheet');
  await page.click('#closeBillPrint');

  // The payment form is filled with what is left; 500, then 3200 of which 100 is not recorded.
  await page.locator('#invoiceListContainer .pay-inv-btn').click();
  assert.equal(await page.inputValue('#payAmount'), '3600.00');
  assert.equal(await page.textContent('#paySummary'), `${invoiceNo} · Due Rs 3600.00 · Paid Rs 0.00 · Remaining Rs 3600.00`);
  await page.click('#cancelPayModal');
  await submitPayment(page, invoiceNo, 500);
  await expectText(page, 'Payment saved. Status: partial.', 'success');
  assert.equal(storedBills(app, schoolId)[0].paid_at, null);
  await submitPayment(page, invoiceNo, 3200);
  await expectText(page, 'Payment saved. Status: paid. Rs 100.00 above the remaining balance was not recorded.', 'success');
  const [paid] = storedBills(app, schoolId);
  assert.equal(paid.amount_paid, 3600);
  assert.equal(paid.status, 'paid');
  assert.match(paid.paid_at, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
  await page.waitForFunction(() => !document.querySelector('#invoiceListContainer .pay-inv-btn'));
  assert.deepEqual((await listRows(page, 'invoiceListContainer'))[0].slice(3), ['Rs 3600.00', 'Rs 3600.00', 'Rs 0.00', 'paid', 'PRINT']);
  await app.screenshot('accountancy-bills-tab');
});

app.test('refusals: no name, no lines, no amount, a settled bill, huge amounts', async ({ page }) => {
  await submitBill(page, { name: '', manual: 100 });
  await expectText(page, 'Student name required.', 'error');
  await page.fill('#invStudentName', 'Typed Name');
  await page.fill('#invAmount', '0');
  await page.locator('#invoiceForm button[type="submit"]').click();
  await expectText(page, 'Add fee lines or enter a manual amount.', 'error');
  await page.fill('#invAmount', '5000000000');
  await page.locator('#invoiceForm button[type="submit"]').click();
  await expectText(page, 'Amounts above Rs 1000000000.00 are not accepted.', 'error');

  // A discount value beyond the limit is refused too: the bill would store and print it as typed.
  const billsBefore = storedBills(app, schoolId).length;
  await page.fill('#invAmount', '3000');
  await page.selectOption('#invDiscountType', 'fixed');
  await page.fill('#invDiscountValue', '1e308');
  await page.locator('#invoiceForm button[type="submit"]').click();
  await expectText(page, 'Amounts above Rs 1000000000.00 are not accepted.', 'error');
  assert.equal(storedBills(app, schoolId).length, billsBefore);

  // A fixed discount above the subtotal gives a bill of 0, which stays unpaid and takes nothing.
  await page.fill('#invAmount', '3000');
  await page.selectOption('#invDiscountType', 'fixed');
  await page.fill('#invDiscountValue', '5000');
  await page.locator('#invoiceForm button[type="submit"]').click();
  const zero = await nextMessage(page);
  assert.match(zero.message, /^Bill (INV-\d{8}) created \(discount Rs 3000\.00\)\.$/);
  await closeMessages(page);
  const zeroNo = zero.message.match(/INV-\d{8}/)[0];
  const zeroBill = storedBills(app, schoolId).at(-1);
  assert.equal(zeroBill.student_id, null);
  assert.equal(zeroBill.amount, 0);
  assert.deepEqual(app.db(`SELECT description, amount FROM fee_invoice_lines WHERE invoice_id = ${zeroBill.id};`), [{ description: 'School fee', amount: 3000 }]);
  await submitPayment(page, zeroNo, 10);
  await expectText(page, 'Nothing is left to pay on this bill.', 'error');
  await page.fill('#payAmount', '0');
  await page.locator('#payForm button[type="submit"]').click();
  await expectText(page, 'Enter a payment amount.', 'error');
  // The web view's own checks refuse what the field does not allow, before anything runs.
  for (const value of ['-5', '1.005']) {
    await page.fill('#payAmount', value);
    await page.locator('#payForm button[type="submit"]').click();
    assert.equal(await page.$eval('#payAmount', (input) => input.validity.valid), false, value);
  }
  await page.click('#cancelPayModal');
  assert.equal(storedBills(app, schoolId).at(-1).amount_paid, 0);
});

app.test('double clicks make one bill and one payment', async ({ page }) => {
  const before = storedBills(app, schoolId).length;
  await submitBill(page, { name: 'Double Click', manual: 1000, discountType: '', discountValue: 0 }, { clicks: 2 });
  await nextMessage(page);
  await closeMessages(page);
  await page.waitForTimeout(500);
  const after = storedBills(app, schoolId);
  assert.equal(after.length, before + 1);
  const bill = after.at(-1);
  await page.waitForSelector(`#invoiceListContainer tr[data-id="${bill.id}"]`);
  await submitPayment(page, bill.invoice_no, 400, { clicks: 2 });
  await expectText(page, 'Payment saved. Status: partial.', 'success');
  await page.waitForTimeout(500);
  assert.equal(storedBills(app, schoolId).at(-1).amount_paid, 400);
});

app.test('a payment against a stale list adds to what is stored, never overwrites it', async ({ page }) => {
  const bill = storedBills(app, schoolId).at(-1);
  // Another desk took 300 since the list was drawn.
  app.db(`UPDATE fee_invoices SET amount_paid = 700, status = 'partial' WHERE id = ${bill.id};`);
  await submitPayment(page, bill.invoice_no, 200);
  await expectText(page, 'Payment saved. Status: partial.', 'success');
  assert.equal(storedBills(app, schoolId).at(-1).amount_paid, 900);

  // The row changes between the fresh read and the write: nothing is recorded, and the user is told.
  await page.waitForSelector(`#invoiceListContainer tr[data-id="${bill.id}"] .pay-inv-btn`);
  const interfere = async (route) => {
    const { args } = JSON.parse(route.request().postData() ?? '{}');
    if (String(args?.query ?? '').startsWith('UPDATE fee_invoices SET amount_paid')) {
      app.db(`UPDATE fee_invoices SET amount_paid = 950 WHERE id = ${bill.id};`);
    }
    // On to the fixture's own handler of the context, which lets the harness answer.
    await route.fallback();
  };
  await page.route('**/__tessary/invoke', interfere);
  await submitPayment(page, bill.invoice_no, 50);
  await expectText(page, texts.paymentConflict, 'error');
  await page.unroute('**/__tessary/invoke', interfere);
  assert.equal(storedBills(app, schoolId).at(-1).amount_paid, 950);
  await page.click('#cancelPayModal');
  await submitPayment(page, bill.invoice_no, 50);
  await expectText(page, 'Payment saved. Status: paid.', 'success');
  assert.equal(storedBills(app, schoolId).at(-1).amount_paid, 1000);
});

app.test('a line that fails leaves no bill; a taken invoice number steps to the next', async ({ page }) => {
  const before = storedBills(app, schoolId).length;
  app.db(`CREATE TRIGGER refuse_line BEFORE INSERT ON fee_invoice_lines WHEN NEW.description = 'Transportation fee'
    BEGIN SELECT RAISE(ABORT, 'line refused'); END;`);
  await submitBill(page, { name: 'Unit Test', lines: ['Monthly fee (tuition)', 'Transportation fee'], discountType: '', discountValue: 0, manual: 0 });
  const failed = await nextMessage(page);
  assert.match(failed.message, /^ERROR: ".*line refused.*"$/);
  await closeMessages(page);
  assert.equal(await page.isVisible('#invoiceModalOverlay'), true, 'the form stays open');
  assert.equal(storedBills(app, schoolId).length, before);
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM fee_invoice_lines l LEFT JOIN fee_invoices b ON b.id = l.invoice_id WHERE b.id IS NULL;`)[0].n, 0);
  app.db('DROP TRIGGER refuse_line;');

  // The clock would give a number another bill of the school already has.
  const now = await page.evaluate(() => Date.now());
  const taken = `INV-${String(now % 1e8).padStart(8, '0')}`;
  await page.evaluate((fixed) => {
    Date.now = () => fixed;
  }, now);
  app.db(`INSERT INTO fee_invoices (school_id, invoice_no, student_name, amount) VALUES (${schoolId}, '${taken}', 'Earlier', 1);`);
  await page.locator('#invoiceForm button[type="submit"]').click();
  const created = await nextMessage(page);
  await closeMessages(page);
  const expected = `INV-${String((now + 1) % 1e8).padStart(8, '0')}`;
  assert.equal(created.message, `Bill ${expected} created.`);
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM fee_invoices WHERE school_id = ${schoolId} AND invoice_no = '${expected}';`)[0].n, 1);
});

app.test("another school's bill id put into the page changes nothing", async ({ page }) => {
  app.db(`INSERT INTO schools (school_name, school_code, username, password_hash) VALUES ('Other', 'TESSARY-9999', 'other', 'x');
    INSERT INTO fee_invoices (school_id, invoice_no, student_name, amount) SELECT id, 'INV-OTHER', 'Theirs', 500 FROM schools WHERE school_code = 'TESSARY-9999';`);
  const [{ id: otherId }] = app.db("SELECT id FROM fee_invoices WHERE invoice_no = 'INV-OTHER';");
  const mine = storedBills(app, schoolId).find((b) => b.status !== 'paid' && b.amount > 0);
  await page.locator(`#invoiceListContainer tr[data-id="${mine.id}"] .pay-inv-btn`).click();
  await page.$eval('#payInvoiceId', (input, id) => (input.value = String(id)), otherId);
  await page.fill('#payAmount', '100');
  await page.locator('#payForm button[type="submit"]').click();
  await expectText(page, 'Enter a payment amount.', 'error');
  await page.click('#cancelPayModal');
  // A row forged into the list with the other school's id: the print reads no lines of theirs.
  await page.$eval('#invoiceListContainer tbody tr', (row, id) => row.setAttribute('data-id', String(id)), otherId);
  await page.locator('#invoiceListContainer tbody tr').first().locator('.print-inv-btn').click();
  await page.waitForTimeout(300);
  assert.equal(await page.isVisible('#billPrintOverlay'), false);
  assert.deepEqual(app.db(`SELECT amount_paid, status FROM fee_invoices WHERE id = ${otherId};`), [{ amount_paid: 0, status: 'unpaid' }]);
});

app.test('markup and quotes in a name show as text in the list and on the printed bill', async ({ page }) => {
  const name = '<img src=x onerror="window.__xss=1">Tom & "Jerry"';
  await submitBill(page, { name, manual: 250, desc: '<b>bold</b>' });
  await nextMessage(page);
  await closeMessages(page);
  const row = page.locator('#invoiceListContainer tr', { hasText: 'Tom & "Jerry"' });
  await row.waitFor();
  assert.equal(await row.locator('td').nth(1).textContent(), name);
  await row.locator('.print-inv-btn').click();
  await page.waitForSelector('#billPrintOverlay:not([hidden])');
  assert.equal(await page.textContent('#billPrintArea .bill-party div'), `Student ${name}`);
  assert.deepEqual(await listRows(page, 'billPrintArea'), [['<b>bold</b>', '250.00']]);
  assert.equal(await page.evaluate(() => window.__xss), undefined);
  assert.equal(await page.locator('#app img[src="x"]').count(), 0);
  await page.click('#closeBillPrint');
  assert.deepEqual(pageErrors, []);
});
