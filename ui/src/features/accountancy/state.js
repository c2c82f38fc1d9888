// What the accountancy page holds while it is open: the lists last loaded and the reminder being
// drafted. A new state is made each time the page is drawn.

export function createState() {
  let bills = [];
  let billsById = new Map();
  return {
    students: [],
    feeTypes: [],
    structures: [],
    reminders: [],
    /** The reminder row whose draft is shown, and the draft's language. */
    draftBill: null,
    draftLanguage: 'en',
    setBills(rows) {
      bills = rows;
      billsById = new Map(rows.map((row) => [Number(row.id), row]));
    },
    addBills(rows) {
      bills = bills.concat(rows);
      for (const row of rows) billsById.set(Number(row.id), row);
    },
    /** Puts bills written since the list was read before the others (the list is newest first). */
    addNewestBills(rows) {
      bills = rows.concat(bills);
      for (const row of rows) billsById.set(Number(row.id), row);
    },
    /**
     * Takes a changed bill's stored values into the loaded row (the same object the list draws
     * from); answers that row, or undefined when the bill is not loaded.
     */
    updateBill(row) {
      const loaded = billsById.get(Number(row.id));
      if (loaded) Object.assign(loaded, row);
      return loaded;
    },
    get bills() {
      return bills;
    },
    /** The loaded bill with that id, or undefined. */
    bill(id) {
      return billsById.get(Number(id));
    },
  };
}
