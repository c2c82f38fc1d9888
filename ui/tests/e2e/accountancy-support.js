// Shared by the accountancy browser tests: a signed-in school on the accountancy page, and the
// page's lists and forms as a user reads and fills them.
import assert from 'node:assert/strict';

import { closeMessages, registerSchool, signIn, sqlText, waitForDialogs, waitForPage } from './signin-support.js';

export { closeMessages, sqlText, waitForDialogs };

/** Registers a school, signs its administrator in and opens Accountancy; answers the school id. */
export async function openAccountancy(app, { username = 'bursar', name = 'Everest School' } = {}) {
  const { page } = app;
  await waitForPage(page, 'login');
  const code = await registerSchool(page, { username, name });
  await signIn(page, { code, username });
  await page.click('#navAccountancy');
  await waitForBills(page);
  const [{ id }] = app.db(`SELECT id FROM schools WHERE school_code = ${sqlText(code)};`);
  return { code, schoolId: id };
}

/** Waits until the bill list shows something other than its loading text. */
export async function waitForBills(page) {
  await page.waitForFunction(() => {
    const list = document.getElementById('invoiceListContainer');
    return list && !list.textContent.includes('Loading...');
  });
}

/** Waits for the one message dialog and answers {message, kind}, leaving it open. */
export async function nextMessage(page) {
  const [dialog] = await waitForDialogs(page);
  const kind = dialog.titleClass.match(/\b(info|success|error)\b/)?.[1];
  return { message: dialog.message, kind };
}

/** Waits for the message, checks it, and closes every message dialog. */
export async function expectText(page, message, kind) {
  const shown = await nextMessage(page);
  assert.equal(shown.message, message);
  if (kind) assert.equal(shown.kind, kind);
  await closeMessages(page);
}

/** The rows of a list container as cell texts (header rows left out). */
export function listRows(page, containerId) {
  return page.evaluate((id) => {
    const rows = document.querySelectorAll(`#${id} tbody tr`);
    return [...rows].map((row) => [...row.cells].map((cell) => cell.textContent.trim()));
  }, containerId);
}

/** The bills in the database, oldest first. */
export function storedBills(app, schoolId) {
  return app.db(`SELECT * FROM fee_invoices WHERE school_id = ${Number(schoolId)} ORDER BY id;`);
}

/**
 * Opens "+ NEW BILL", fills what is given and presses CREATE BILL (clicks times in a row).
 * `lines` names fee-line checkboxes to tick by fee name.
 */
export async function submitBill(page, fields, { clicks = 1 } = {}) {
  await page.click('#openAddInvoice');
  await page.waitForSelector('#invoiceModalOverlay:not([hidden])');
  if (fields.student) await page.selectOption('#invStudentId', { label: fields.student });
  const text = { name: '#invStudentName', className: '#invClass', section: '#invSection', desc: '#invDesc', reason: '#invDiscountReason', dueAt: '#invDueAt' };
  for (const [key, selector] of Object.entries(text)) if (fields[key] !== undefined) await page.fill(selector, String(fields[key]));
  if (fields.discountType !== undefined) await page.selectOption('#invDiscountType', fields.discountType);
  if (fields.discountValue !== undefined) await page.fill('#invDiscountValue', String(fields.discountValue));
  if (fields.manual !== undefined) await page.fill('#invAmount', String(fields.manual));
  if (fields.loadStructure) await page.click('#invLoadStructure');
  for (const name of fields.lines ?? []) {
    await page.locator(`.inv-line-cb[data-name=${JSON.stringify(name)}]`).check();
  }
  const submit = page.locator('#invoiceForm button[type="submit"]');
  if (clicks === 1) await submit.click();
  else await submit.click({ clickCount: clicks, delay: 0 });
}

/** Presses PAY on the bill's row and submits the amount (clicks times in a row). */
export async function submitPayment(page, invoiceNo, amount, { clicks = 1 } = {}) {
  await page.locator('#invoiceListContainer tr', { hasText: invoiceNo }).locator('.pay-inv-btn').click();
  await page.waitForSelector('#payModalOverlay:not([hidden])');
  if (amount !== undefined) await page.fill('#payAmount', String(amount));
  const submit = page.locator('#payForm button[type="submit"]');
  if (clicks === 1) await submit.click();
  else await submit.click({ clickCount: clicks, delay: 0 });
}

/** Opens a tab of the page by its data-tab. */
export function openTab(page, tab) {
  return page.click(`.acct-tab[data-tab="${tab}"]`);
}

/** Adds active students to the school: [{name, className, section, guardian, phone}]. */
export function addStudents(app, schoolId, students) {
  app.db(
    students
      .map(
        (s) =>
          `INSERT INTO students (school_id, full_name, class, section, guardian_name, guardian_phone) VALUES (${Number(schoolId)}, ` +
          `${sqlText(s.name)}, ${sqlText(s.className ?? '8')}, ${sqlText(s.section ?? 'A')}, ${sqlText(s.guardian ?? null)}, ${sqlText(s.phone ?? null)});`,
      )
      .join('\n'),
  );
}
