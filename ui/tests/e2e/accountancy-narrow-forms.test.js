// Accountancy's dialogs at the window's narrowest (960 pixels wide) and at a common laptop width,
// for a school whose amounts are as large as a school may store: the payment dialog shows each
// amount whole.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { brokenAmounts, openPage, signedInLongSchool } from './layout-support.js';

const app = useApp();
const widths = [960, 1366];
let school;

app.test('a school with large amounts signs in', async ({ page }) => {
  school = await signedInLongSchool(app, page, 'narrowforms');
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
