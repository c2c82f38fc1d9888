// Accountancy's dialogs and search box at the window's narrowest (960 pixels wide) and at a common
// laptop width, for a school whose amounts are as large as a school may store: the new-bill form
// opens at its top, the payment dialog shows each amount whole and the ledger's search box draws
// no caret. (A select's long choice inside a dialog is the real window's: tests/desktop/forms.)
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { brokenAmounts, openPage, signedInLongSchool } from './layout-support.js';

const app = useApp();
const widths = [960, 1366];
let school;

app.test('a school with large amounts signs in', async ({ page }) => {
  school = await signedInLongSchool(app, page, 'narrowforms');
});

app.test('+ NEW BILL opens the form at its top, however far it was scrolled when it was cancelled', async ({ page }) => {
  assert.ok(school, 'the school signed in');
  await page.setViewportSize({ width: 960, height: 600 });
  await openPage(page, { nav: 'navAccountancy', ready: '#invoiceListContainer tbody tr' });
  const box = '#invoiceModalOverlay .tessary-modal-box';
  await page.click('#openAddInvoice');
  await page.waitForSelector('#invoiceModalOverlay:not([hidden])');
  const scrolled = await page.$eval(box, (element) => {
    element.scrollTop = element.scrollHeight;
    return element.scrollTop;
  });
  await page.click('#cancelInvoiceModal');
  await page.click('#openAddInvoice');
  await page.waitForSelector('#invoiceModalOverlay:not([hidden])');
  const reopened = await page.$eval(box, (element) => element.scrollTop);
  await page.click('#cancelInvoiceModal');
  await page.setViewportSize({ width: 1280, height: 800 });
  assert.ok(scrolled > 0, 'the form is taller than its dialog at 600 pixels high');
  assert.equal(reopened, 0);
});

app.test(`the payment dialog shows each amount of its bill on one line at ${widths.join(' and ')} pixels`, async ({ page }) => {
  assert.ok(school, 'the school signed in');
  await openPage(page, { nav: 'navAccountancy', ready: '#invoiceListContainer tbody tr' });
  const broken = [];
  for (const width of widths) {
    await page.setViewportSize({ width, height: 800 });
    // A bill of the largest amount, partly paid.
    await page.locator('#invoiceListContainer tr:has(td:text-is("Rs 1000000000.00")):has(.status-pill:text-is("partial")) .pay-inv-btn').first().click();
    await page.waitForSelector('#payModalOverlay:not([hidden])');
    broken.push(...(await page.evaluate(brokenAmounts, ['#paySummary'])).map((fault) => `${width} px: ${fault}`));
    await page.click('#cancelPayModal');
  }
  await page.setViewportSize({ width: 1280, height: 800 });
  assert.deepEqual(broken, []);
});

app.test("the ledger's search box draws no drop-down caret: it has no list to drop down", async ({ page }) => {
  assert.ok(school, 'the school signed in');
  await openPage(page, { nav: 'navAccountancy', tab: 'ledger', ready: '#ledgerSearch' });
  const look = await page.$eval('#ledgerSearch', (field) => ({ list: field.list?.id ?? null, drawn: getComputedStyle(field).backgroundImage }));
  assert.deepEqual(look, { list: null, drawn: 'none' });
});
