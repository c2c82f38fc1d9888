// The canteen, opened by a staff member whose role grants only it: items with prices and stock,
// sales as units that never sell stock that is not there (stale lists, double clicks, failures
// mid-unit, items of another school), money shown in rupees, refusals and markup shown as text.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import {
  doubleSubmit, expectEmptyDesk, expectMessage, expectNoDialog, expectSuccess, fieldValues, modalShown, otherSchool, reopenDesk,
  rowsOnceShown, selectOptions, shownRows, sqlText, staffAtDesk, submitDialog, withFailingTrigger,
} from './desks-support.js';

const app = useApp();
let school;

const items = 'canteenItemList';
const sales = 'canteenSaleList';
const item = (name) => app.db(`SELECT * FROM canteen_items WHERE school_id = ${school.schoolId} AND name = ${sqlText(name)};`)[0];
const saleCount = () => app.db(`SELECT COUNT(*) AS n FROM canteen_sales WHERE school_id = ${school.schoolId};`)[0].n;

async function openSale(name, qty) {
  await app.page.click('#openCanteenSale');
  await app.page.waitForSelector('#canteenSaleForm', { state: 'visible' });
  await app.page.selectOption('#canteenSaleItem', String(item(name).id));
  await app.page.fill('#canteenSaleQty', qty);
}

const sell = async (name, qty) => {
  await openSale(name, qty);
  await app.page.click('#canteenSaleForm button[type="submit"]');
};

app.test('the canteen keeper starts with empty lists; RECORD SALE without stock is refused', async ({ page }) => {
  school = await staffAtDesk(app, { role: 'canteen', navId: 'navCanteen', container: items });
  await expectEmptyDesk(page, {
    notes: { [items]: 'No items.', [sales]: 'No sales yet.' },
    refused: { button: 'openCanteenSale', message: 'No stocked items.', modal: 'canteenSaleModal' },
  });
});

app.test('adding items: name required, empty numbers as 0, bad numbers refused, byte order, markup as text', async ({ page }) => {
  await submitDialog(page, { open: 'openAddCanteenItem', form: 'canteenItemForm', fields: { canteenItemName: '  ' } });
  await expectMessage(page, 'Name required.');
  assert.deepEqual(await fieldValues(page, ['canteenItemPrice', 'canteenItemStock']), ['0', '10']);

  for (const [price, stock] of [['-1', '5'], ['1.005', '5'], ['2', '-1'], ['2', '2.5']]) {
    await submitDialog(page, { form: 'canteenItemForm', fields: { canteenItemName: 'Bad', canteenItemPrice: price, canteenItemStock: stock } });
    await expectNoDialog(page);
  }
  assert.equal(app.db('SELECT COUNT(*) AS n FROM canteen_items;')[0].n, 0);

  const cases = [
    [{ canteenItemName: ' Samosa ', canteenItemPrice: '12.5', canteenItemStock: '10' }, 'Samosa', [12.5, 10]],
    [{ canteenItemName: 'water <b>', canteenItemPrice: '', canteenItemStock: '' }, 'water <b>', [0, 0]],
    [{ canteenItemName: 'Tea', canteenItemPrice: '5', canteenItemStock: '1' }, 'Tea', [5, 1]],
  ];
  for (const [fields, name, stored] of cases) {
    await submitDialog(page, { form: 'canteenItemForm', fields });
    await page.waitForFunction(() => document.getElementById('canteenItemModal').hidden);
    await expectNoDialog(page);
    assert.deepEqual([item(name).price, item(name).stock], stored);
    // Not reset: the dialog opens again with what was typed last.
    await page.click('#openAddCanteenItem');
    assert.equal(await page.inputValue('#canteenItemName'), fields.canteenItemName);
  }
  await page.click('#cancelCanteenItem');
  assert.deepEqual(await rowsOnceShown(page, items, 3), [['Samosa', 'Rs 12.50', '10'], ['Tea', 'Rs 5.00', '1'], ['water <b>', 'Rs 0.00', '0']]);
  assert.deepEqual((await selectOptions(page, 'canteenSaleItem')).map(([, label]) => label), ['Samosa (Rs 12.5)', 'Tea (Rs 5)']);
});

app.test('selling: 12.5 × 3 is Rs 37.50 and stock 10 → 7; the whole stock leaves the select', async ({ page }) => {
  await sell('Samosa', '3');
  await expectSuccess(page, 'Sale recorded — Rs 37.50');
  assert.equal(item('Samosa').stock, 7);
  const [sale] = app.db(`SELECT qty, total, sold_at FROM canteen_sales WHERE school_id = ${school.schoolId};`);
  assert.deepEqual([sale.qty, sale.total], [3, 37.5]);
  assert.deepEqual(await shownRows(page, sales), [[sale.sold_at, 'Samosa', '3', 'Rs 37.50']]);
  assert.deepEqual((await shownRows(page, items))[0], ['Samosa', 'Rs 12.50', '7']);

  await sell('Tea', '1');
  await expectSuccess(page, 'Sale recorded — Rs 5.00');
  assert.equal(item('Tea').stock, 0);
  assert.deepEqual((await selectOptions(page, 'canteenSaleItem')).map(([, label]) => label), ['Samosa (Rs 12.5)']);
});

app.test('quantities above the loaded stock, or bad quantities, are refused before anything is written', async ({ page }) => {
  const before = saleCount();
  await openSale('Samosa', '8');
  await page.click('#canteenSaleForm button[type="submit"]');
  await expectMessage(page, 'Not enough stock.');
  assert.equal(await modalShown(page, 'canteenSaleModal'), true);
  for (const qty of ['0', '1.5', '-1']) {
    await page.fill('#canteenSaleQty', qty);
    await page.click('#canteenSaleForm button[type="submit"]');
    await expectNoDialog(page);
  }
  assert.equal(saleCount(), before);
  await page.click('#cancelCanteenSale');
});

app.test('stock sold elsewhere since the dialog opened: refused by the unit, no sale stored, lists reloaded', async ({ page }) => {
  await openSale('Samosa', '5');
  app.db(`UPDATE canteen_items SET stock = 2 WHERE id = ${item('Samosa').id};`);
  const before = saleCount();
  await page.click('#canteenSaleForm button[type="submit"]');
  await expectMessage(page, 'Not enough stock.');
  assert.equal(saleCount(), before);
  assert.equal(item('Samosa').stock, 2);
  assert.equal(await modalShown(page, 'canteenSaleModal'), true);
  assert.deepEqual((await shownRows(page, items))[0], ['Samosa', 'Rs 12.50', '2']);
  await page.click('#cancelCanteenSale');
});

app.test('a double click on SELL for the last units sells once', async ({ page }) => {
  const before = saleCount();
  await openSale('Samosa', '2');
  await doubleSubmit(page, 'canteenSaleForm');
  await expectSuccess(page, 'Sale recorded — Rs 25.00');
  await expectNoDialog(page);
  assert.equal(saleCount(), before + 1);
  assert.equal(item('Samosa').stock, 0);
});

app.test('a failure in the middle of a sale stores nothing; an item of another school is refused', async ({ page }) => {
  app.db(`UPDATE canteen_items SET stock = 4 WHERE school_id = ${school.schoolId};`);
  await reopenDesk(page, 'navCanteen', items);
  const before = saleCount();
  await withFailingTrigger(app, { table: 'canteen_items', event: 'UPDATE', message: 'till <jammed>' }, async () => {
    await sell('Tea', '1');
    const shown = await expectMessage(page, 'ERROR: "statement 1: till <jammed>"');
    assert.equal(shown.elementsInside, 0);
  });
  assert.equal(saleCount(), before);
  assert.equal(item('Tea').stock, 4);
  assert.equal(await modalShown(page, 'canteenSaleModal'), true);

  const otherId = otherSchool(app);
  app.db(`INSERT INTO canteen_items (school_id, name, price, stock) VALUES (${otherId}, 'Tea', 5, 50);`);
  const [theirs] = app.db(`SELECT id FROM canteen_items WHERE school_id = ${otherId};`);
  // The page's own list holds Tea under its id; the forged option names the other school's item.
  await page.evaluate(({ from, to }) => {
    const option = document.querySelector(`#canteenSaleItem option[value="${from}"]`);
    option.value = String(to);
  }, { from: item('Tea').id, to: theirs.id });
  await page.selectOption('#canteenSaleItem', String(theirs.id));
  await page.click('#canteenSaleForm button[type="submit"]');
  await expectNoDialog(page);
  assert.equal(app.db(`SELECT stock FROM canteen_items WHERE id = ${theirs.id};`)[0].stock, 50);
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM canteen_sales WHERE item_id = ${theirs.id};`)[0].n, 0);
  await page.click('#cancelCanteenSale');
});

app.test('prices, stock, quantities and totals beyond the limits are refused with a message and store nothing', async ({ page }) => {
  const tooLarge = 'Amounts above Rs 1000000000.00 are not accepted.';
  const itemCount = () => app.db(`SELECT COUNT(*) AS n FROM canteen_items WHERE school_id = ${school.schoolId};`)[0].n;
  const itemsBefore = itemCount();
  await page.click('#openAddCanteenItem');
  for (const [price, stock, message] of [
    ['1e308', '1', tooLarge], ['1000000000.01', '1', tooLarge], ['1', '1e20', 'STOCK must be at most 1000000.'], ['1', '1000001', 'STOCK must be at most 1000000.'],
  ]) {
    await submitDialog(page, { form: 'canteenItemForm', fields: { canteenItemName: 'Gold', canteenItemPrice: price, canteenItemStock: stock } });
    await expectMessage(page, message);
    assert.equal(await modalShown(page, 'canteenItemModal'), true, `${price} × ${stock}`);
  }
  assert.equal(itemCount(), itemsBefore);
  // The limits themselves are accepted.
  await submitDialog(page, { form: 'canteenItemForm', fields: { canteenItemName: 'Gold', canteenItemPrice: '1000000000', canteenItemStock: '1000000' } });
  await page.waitForFunction(() => document.getElementById('canteenItemModal').hidden);
  assert.deepEqual([item('Gold').price, item('Gold').stock], [1e9, 1e6]);

  // A total beyond the limit, or a quantity beyond any stock, is refused before the unit runs.
  const salesBefore = saleCount();
  for (const [qty, message] of [['2', tooLarge], ['1e20', 'QTY must be at most 1000000.']]) {
    await openSale('Gold', qty);
    await page.click('#canteenSaleForm button[type="submit"]');
    await expectMessage(page, message);
    assert.equal(await modalShown(page, 'canteenSaleModal'), true, qty);
    await page.click('#cancelCanteenSale');
  }
  assert.equal(saleCount(), salesBefore);
  assert.equal(item('Gold').stock, 1e6);
  await sell('Gold', '1');
  await expectSuccess(page, 'Sale recorded — Rs 1000000000.00');
  assert.equal(item('Gold').stock, 999999);

  // An item stored before the limits, priced beyond them, gets the message and not a database error.
  app.db(`INSERT INTO canteen_items (school_id, name, price, stock) VALUES (${school.schoolId}, 'Relic', 1e308, 5);`);
  await reopenDesk(page, 'navCanteen', items);
  await sell('Relic', '1');
  await expectMessage(page, tooLarge);
  assert.equal(saleCount(), salesBefore + 1);
  assert.equal(item('Relic').stock, 5);
  await page.click('#cancelCanteenSale');
});

app.test('only the 50 newest sales are listed', async ({ page }) => {
  const { id } = item('Samosa');
  app.db(`WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
    INSERT INTO canteen_sales (school_id, item_id, qty, total, sold_at)
    SELECT ${school.schoolId}, ${id}, 1, 12.5, datetime('2030-01-01 08:00:00', '+' || i || ' minutes') FROM n;`);
  await reopenDesk(page, 'navCanteen', items);
  const rows = await shownRows(page, sales);
  assert.equal(rows.length, 50);
  assert.equal(rows[0][0], '2030-01-01 09:00:00');
  assert.deepEqual(app.pageErrors, []);
});
