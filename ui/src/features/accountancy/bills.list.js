// The bill list of the BILLS tab: drawn in chunks from the bills in state.js, and patched after a
// write instead of read again. Every read ends quietly once the page has been left (`ctx.when`).
import { drawList, showInList } from './chunkedList.js';
import { html, setMarkup } from '../../app/dom.js';
import { latestLoads } from '../../app/latestLoads.js';
import { showListFailure } from './loadList.js';
import { paymentStatus, rs } from './money.js';
import * as q from './queries.js';
import { faint } from './view.js';

/** How many bills are drawn before the rest of the list is read. */
const firstBills = 500;

function billRow(bill) {
  const due = Number(bill.amount) || 0;
  const paid = Number(bill.amount_paid) || 0;
  const status = bill.status || paymentStatus(due, paid);
  return html`<tr data-id="${bill.id}"><td>${bill.invoice_no}</td><td>${bill.student_name}</td><td>${bill.class_label || '—'}</td>
<td class="amount">${rs(due)}</td><td class="amount">${rs(paid)}</td><td class="amount">${rs(Math.max(0, due - paid))}</td>
<td><span class="status-pill ${status === 'paid' ? 'live' : 'demo'}">${status}</span></td>
<td class="student-actions"><button type="button" class="print-inv-btn">PRINT</button>${status === 'paid' ? '' : html`<button type="button" class="pay-inv-btn">PAY</button>`}</td></tr>`;
}

const billList = { listClass: 'acct-bills', heads: ['No.', 'Student', 'Class', 'Due', 'Paid', 'Left', 'Status', 'Actions'], row: billRow };

/** The newest bills, as many as are drawn before the rest is read. */
export const readFirstBills = (ctx) => q.bills(ctx.schoolId, { limit: firstBills });

/**
 * The bill list drawn into `container`.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./state.js').createState>} state
 * @param {HTMLElement} container
 */
export function billListView(ctx, state, container) {
  const schoolId = ctx.schoolId;
  const billLoads = latestLoads(ctx);

  // Whether the list shows the last load's rows (not loading, no failure), so one written bill
  // can be patched into it instead of reading every bill again.
  let listShown = false;

  /**
   * Reads and draws every bill, newest first (starting from `firstRead`, the first bills already
   * being read, when given); a failure shows in the list and as a message.
   */
  function loadBills(firstRead) {
    listShown = false;
    return billLoads(async (shown) => {
      try {
        const first = await shown(firstRead ?? readFirstBills(ctx));
        state.setBills(first);
        listShown = true;
        if (first.length === 0) {
          showInList(container, faint('No bills yet. Create a fee bill to start the ledger.'));
          return;
        }
        const list = drawList(container, { ...billList, rows: first });
        if (first.length < firstBills) return;
        const rest = await shown(q.bills(schoolId, { after: first[first.length - 1] }));
        state.addBills(rest);
        list.append(rest);
      } catch (error) {
        listShown = false;
        showListFailure(container, 'bills', error);
      }
    });
  }

  // Bills are shown again after a write without reading every bill: at 50,000 bills a full
  // reload costs seconds. When the list is not showing a finished load, or the read fails, the
  // whole list is loaded again instead.

  /** Puts the bills written since the list was read (the new one, and any of another desk) at its top. */
  async function showNewBills() {
    const top = state.bills[0];
    const reading = listShown && top ? q.bills(schoolId, { before: top }) : null;
    const rows = await ctx.when(Promise.resolve(reading).catch(() => null));
    const body = container.querySelector('.list-chunk tbody');
    if (!rows || !listShown || state.bills[0] !== top || !body) {
      loadBills();
      return;
    }
    state.addNewestBills(rows);
    setMarkup(body, html`${rows.map(billRow)}`, 'afterbegin');
  }

  /** Redraws the row of a bill whose payment was saved, from the stored bill. */
  async function showPaidBill(id) {
    const reading = listShown ? q.oneBill(schoolId, id) : null;
    const bill = await ctx.when(Promise.resolve(reading).catch(() => null));
    const row = bill && listShown ? state.updateBill(bill) : undefined;
    if (!row) {
      loadBills();
      return;
    }
    // A row not drawn yet is drawn later from the updated object.
    const drawn = container.querySelector(`tr[data-id="${Number(id)}"]`);
    if (drawn) setMarkup(drawn, billRow(row), 'element');
  }

  return { loadBills, showNewBills, showPaidBill };
}
