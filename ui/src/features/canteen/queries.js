// The canteen's SQL. A sale is one unit: the sale is stored only when the stock, checked in the
// same unit that lowers it, covers the quantity. Every write is limited to the signed-in school.
import { executeStatement, executeUnit, schoolRows } from '../../native/database.js';
import { newRowId } from '../../native/rowIds.js';

/** The refusal of a sale larger than the stock (also an item of another school). */
export const notEnoughStockText = 'Not enough stock.';

export const items = schoolRows('SELECT * FROM canteen_items WHERE school_id=? ORDER BY name');

export const recentSales = schoolRows(
  'SELECT s.*, i.name FROM canteen_sales s JOIN canteen_items i ON i.id=s.item_id WHERE s.school_id=? ORDER BY s.sold_at DESC, s.id DESC LIMIT 50',
);

/** @param {{name: string, price: number, stock: number}} item */
export async function addItem(schoolId, item) {
  return executeStatement(`INSERT INTO canteen_items (id, school_id, name, price, stock) VALUES (${newRowId('canteen_items')},?,?,?,?)`, [
    schoolId, item.name, item.price, item.stock,
  ]);
}

/**
 * Stores the sale and lowers the item's stock by the quantity. Rejects with `notEnoughStockText`
 * when the school's item has less stock than that, storing nothing.
 */
export function sell(schoolId, { itemId, qty, total }) {
  return executeUnit([
    {
      query: `INSERT INTO canteen_sales (id, school_id, item_id, qty, total) VALUES (${newRowId('canteen_sales')},?,?,?,?)`,
      values: [schoolId, itemId, qty, total],
    },
    {
      query: 'UPDATE canteen_items SET stock = stock - ? WHERE id=? AND school_id=? AND stock >= ?',
      values: [qty, itemId, schoolId, qty],
      expectChanges: 1,
      failText: notEnoughStockText,
    },
  ]);
}
