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
    get bills() {
      return bills;
    },
    /** The loaded bill with that id, or undefined. */
    bill(id) {
      return billsById.get(Number(id));
    },
  };
}
