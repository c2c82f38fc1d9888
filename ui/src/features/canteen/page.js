// The canteen: the menu with prices and stock, the 50 newest sales, and the dialogs that add an
// item and record a sale. A sale is tested against the stock as last loaded, and again by the
// unit that lowers the stock, so a stale list or a double click never sells what is not there.

import { checkedTotal } from '../../app/amountRules.js';
import { showMessage } from '../../app/dialog.js';
import { byId, html } from '../../app/dom.js';
import { drawDeskList, fieldValue, fillSelect, operationsDesk } from '../../app/operations.js';
import { checkedNumber, checkedNumbers, rupees } from '../../app/operationsRules.js';
import { requiredText } from '../../app/registerRules.js';
import * as q from './queries.js';

const desk = operationsDesk({
  page: 'canteen',
  caption: 'CANTEEN_NODE',
  heading: 'Menu & Sales',
  line: 'Manage items and record quick sales.',
  buttons: [{ id: 'openAddCanteenItem', label: '+ ADD ITEM' }, { id: 'openCanteenSale', label: 'RECORD SALE' }],
  lists: [{ id: 'canteenItemList', caption: 'ITEMS' }, { id: 'canteenSaleList', caption: 'RECENT SALES' }],
  read: async (ctx) => [await q.items(ctx.schoolId), await q.recentSales(ctx.schoolId)],
  dialogs: [
    {
      overlay: 'canteenItemModal',
      title: 'ADD ITEM',
      width: 400,
      form: 'canteenItemForm',
      cancel: 'cancelCanteenItem',
      rows: [
        [{ id: 'canteenItemName', label: 'NAME *', kind: 'text', required: true }],
        [
          { id: 'canteenItemPrice', label: 'PRICE (Rs)', kind: 'number', min: 0, step: '0.01', value: 0 },
          { id: 'canteenItemStock', label: 'STOCK', kind: 'number', min: 0, step: 1, value: 10 },
        ],
      ],
    },
    {
      overlay: 'canteenSaleModal',
      title: 'RECORD SALE',
      width: 400,
      form: 'canteenSaleForm',
      cancel: 'cancelCanteenSale',
      submitLabel: 'SELL',
      rows: [
        [{ id: 'canteenSaleItem', label: 'ITEM', kind: 'select' }],
        [{ id: 'canteenSaleQty', label: 'QTY', kind: 'number', min: 1, step: 1, value: 1 }],
      ],
    },
  ],
});

/** The canteen page's markup for the user's module list. */
export function canteenPage(modules) {
  return desk.markup(modules);
}

const itemRow = (item) => html`<tr><td>${item.name}</td><td class="amount">${rupees(item.price)}</td><td>${item.stock}</td></tr>`;
const saleRow = (sale) => html`<tr><td>${sale.sold_at}</td><td>${sale.name}</td><td>${sale.qty}</td><td class="amount">${rupees(sale.total)}</td></tr>`;
const stocked = (itemList) => itemList.filter((item) => item.stock > 0);

/**
 * Wires the page; its lists fill in when the route's first read arrives.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {{lists: Promise<unknown[]>}} data the route's data, as `load` answered it
 */
export function attachCanteen(ctx, data) {
  let itemList = [];
  const ops = desk.attach(ctx, data, {
    show([loadedItems, sales], [itemContainer, saleContainer]) {
      itemList = loadedItems;
      drawDeskList(itemContainer, { headers: ['Item', 'Price', 'Stock'], rows: loadedItems, rowMarkup: itemRow, emptyText: 'No items.' });
      drawDeskList(saleContainer, { headers: ['When', 'Item', 'Qty', 'Total'], rows: sales, rowMarkup: saleRow, emptyText: 'No sales yet.' });
      fillSelect('canteenSaleItem', stocked(loadedItems).map((item) => ({ value: item.id, label: `${item.name} (Rs ${item.price})` })));
    },
  });
  const loadCanteen = () => ops.reload();

  byId('openAddCanteenItem')?.addEventListener('click', () => ops.open('canteenItemModal'));

  ops.onClick('openCanteenSale', async () => {
    const results = await loadCanteen();
    if (!results) return;
    if (stocked(results[0]).length === 0) return ops.refuse('No stocked items.');
    ops.open('canteenSaleModal');
  });

  ops.onSubmit('canteenItemForm', async () => {
    const name = requiredText(fieldValue('canteenItemName'));
    if (name === '') return ops.refuse('Name required.');
    const numbers = checkedNumbers({
      price: [fieldValue('canteenItemPrice'), { label: 'PRICE', fallback: 0, min: 0 }],
      stock: [fieldValue('canteenItemStock'), { label: 'STOCK', fallback: 0, min: 0, whole: true }],
    });
    if ('error' in numbers) return ops.refuse(numbers.error);
    if (!(await ops.saveAndClose('canteenItemModal', () => q.addItem(ctx.schoolId, { name, ...numbers.values })))) return;
    await loadCanteen();
  });

  ops.onSubmit('canteenSaleForm', async () => {
    const itemId = Number(fieldValue('canteenSaleItem'));
    const item = itemList.find((row) => row.id === itemId);
    if (!item) return;
    const qty = checkedNumber(fieldValue('canteenSaleQty'), { label: 'QTY', fallback: 1, min: 1, whole: true });
    if ('error' in qty) return ops.refuse(qty.error);
    if (item.stock < qty.value) return ops.refuse(q.notEnoughStockText);
    const total = checkedTotal(item.price, qty.value);
    if ('error' in total) return ops.refuse(total.error);
    try {
      await q.sell(ctx.schoolId, { itemId, qty: qty.value, total: total.value });
    } catch (error) {
      if (error === q.notEnoughStockText) {
        await loadCanteen();
        await showMessage(q.notEnoughStockText, 'error');
      } else {
        await ops.failed(error);
      }
      return;
    }
    ops.close('canteenSaleModal');
    await loadCanteen();
    await showMessage(`Sale recorded — ${rupees(total.value)}`, 'success');
  });
}

export const load = desk.load;
export const template = (data, ctx) => canteenPage(ctx.modules);
export const attach = (root, data, ctx) => attachCanteen(ctx, data);
