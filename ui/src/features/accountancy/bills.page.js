// The BILLS tab: the list of bills, the new-bill form with fee lines and discounts, payments and
// the printable bill.
import { guardSubmit } from '../../app/busy.js';
import { showMessage } from '../../app/dialog.js';
import { byId, html, setMarkup } from '../../app/dom.js';
import { drawList, latestOnly, showInList } from './chunkedList.js';
import { billRecord, errorText, formatClassLabel, invoiceNumber, nextInvoiceNumber, writeErrorText } from './model.js';
import { paymentSavedText, paymentStatus, planBill, planPayment, remaining, rs, toPaise, wholeRupees } from './money.js';
import { hideDialog, showDialog } from './overlays.js';
import * as q from './queries.js';
import { showBillSheet } from './sheet.js';
import { errorBlock, faint } from './view.js';

export const billTexts = Object.freeze({
  nameRequired: 'Student name required.',
  enterClass: 'Enter class first.',
  noStructure: 'No fee structure for this class/section.',
  enterPayment: 'Enter a payment amount.',
  paymentConflict: 'This bill changed before the payment was saved, so nothing was recorded. The list is shown again: check the bill and enter the payment again.',
});

/** How many bills are drawn before the rest of the list is read. */
const firstBills = 500;
/** A full circle of invoice numbers is never tried; a school this busy has other problems. */
const maxInvoiceProbes = 1000;

function billRow(bill) {
  const due = Number(bill.amount) || 0;
  const paid = Number(bill.amount_paid) || 0;
  const status = bill.status || paymentStatus(due, paid);
  return html`<tr data-id="${bill.id}"><td>${bill.invoice_no}</td><td>${bill.student_name}</td><td>${bill.class_label || '—'}</td>
<td>${rs(due)}</td><td>${rs(paid)}</td><td>${rs(Math.max(0, due - paid))}</td>
<td><span class="status-pill ${status === 'paid' ? 'live' : 'demo'}">${status}</span></td>
<td class="student-actions"><button type="button" class="print-inv-btn">PRINT</button>${status === 'paid' ? '' : html`<button type="button" class="pay-inv-btn">PAY</button>`}</td></tr>`;
}

const billList = { listClass: 'acct-bills', heads: ['No.', 'Student', 'Class', 'Due', 'Paid', 'Left', 'Status', 'Actions'], row: billRow };

/** The fee-line checkboxes of the new-bill form from the fee-type list (active types only). */
export function renderFeeLineChecks(container, types) {
  const active = types.filter((type) => Number(type.active) === 1);
  setMarkup(
    container,
    active.length === 0
      ? html`<span class="acct-faint-inline">No fee types yet.</span>`
      : html`${active.map(
          (type) => html`<label class="acct-line-check"><input type="checkbox" class="inv-line-cb" data-id="${type.id}" data-name="${type.name}" data-amount="${type.default_amount}"><span>${type.name} — Rs ${wholeRupees(type.default_amount)}</span></label>`,
        )}`,
  );
}

function studentOptions(students) {
  return html`<option value="">Select student...</option>${students.map(
    (s) => html`<option value="${s.id}" data-class="${s.class}" data-section="${s.section}">${s.full_name} (${formatClassLabel(s.class, s.section)})</option>`,
  )}`;
}

/** A positive whole number from a text, else null. */
function idOf(text) {
  const id = Number(text);
  return text !== '' && Number.isSafeInteger(id) && id > 0 ? id : null;
}

/**
 * Wires the BILLS tab and its dialogs.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./state.js').createState>} state
 */
export function wireBills(ctx, state, { loadFeeTypes }) {
  const schoolId = ctx.schoolId;
  const container = byId('invoiceListContainer');
  const invoiceOverlay = byId('invoiceModalOverlay');
  const payOverlay = byId('payModalOverlay');
  const printOverlay = byId('billPrintOverlay');
  const form = byId('invoiceForm');
  const listLoads = latestOnly();

  // Whether the list shows the last load's rows (not loading, no failure), so one written bill
  // can be patched into it instead of reading every bill again.
  let listShown = false;

  async function loadBills() {
    const ticket = listLoads.begin();
    listShown = false;
    try {
      const first = await q.bills(schoolId, { limit: firstBills });
      if (!listLoads.isLatest(ticket) || !ctx.isCurrent()) return;
      state.setBills(first);
      listShown = true;
      if (first.length === 0) {
        showInList(container, faint('No bills yet. Create a fee bill to start the ledger.'));
        return;
      }
      const list = drawList(container, { ...billList, rows: first });
      if (first.length < firstBills) return;
      const rest = await q.bills(schoolId, { after: first[first.length - 1] });
      if (!listLoads.isLatest(ticket) || !ctx.isCurrent()) return;
      state.addBills(rest);
      list.append(rest);
    } catch (error) {
      if (!listLoads.isLatest(ticket)) return;
      listShown = false;
      showInList(container, errorBlock('Could not load bills.'));
      showMessage(`Bills error: ${errorText(error)}`, 'error');
    }
  }

  // Bills are shown again after a write without reading every bill: at 50,000 bills a full
  // reload costs seconds. When the list is not showing a finished load, or the read fails, the
  // whole list is loaded again instead.

  /** Puts the bills written since the list was read (the new one, and any of another desk) at its top. */
  async function showNewBills() {
    const top = state.bills[0];
    let rows = null;
    try {
      if (listShown && top) rows = await q.bills(schoolId, { before: top });
    } catch {
      rows = null;
    }
    if (!ctx.isCurrent()) return;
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
    let bill = null;
    try {
      if (listShown) bill = await q.oneBill(schoolId, id);
    } catch {
      bill = null;
    }
    if (!ctx.isCurrent()) return;
    const row = bill && listShown ? state.updateBill(bill) : undefined;
    if (!row) {
      loadBills();
      return;
    }
    // A row not drawn yet is drawn later from the updated object.
    const drawn = container.querySelector(`tr[data-id="${Number(id)}"]`);
    if (drawn) setMarkup(drawn, billRow(row), 'element');
  }

  async function loadBillStudents() {
    try {
      state.students = await q.activeStudents(schoolId);
      setMarkup(byId('invStudentId'), studentOptions(state.students));
    } catch {
      // The form stays as it was; the bill can still be made for a typed name.
    }
  }

  async function openNewBill() {
    await loadBillStudents();
    await loadFeeTypes();
    showDialog(invoiceOverlay);
  }

  function onStudentChosen() {
    const option = byId('invStudentId').selectedOptions[0];
    if (!option || option.value === '') return;
    byId('invClass').value = option.dataset.class ?? '';
    byId('invSection').value = option.dataset.section ?? '';
    const student = state.students.find((s) => String(s.id) === option.value);
    byId('invStudentName').value = student?.full_name ?? '';
  }

  async function loadClassStructure() {
    const classLabel = byId('invClass').value.trim();
    const section = byId('invSection').value.trim();
    if (!classLabel) {
      showMessage(billTexts.enterClass, 'error');
      return;
    }
    let rows;
    try {
      rows = await q.classStructures(schoolId, classLabel, section);
    } catch {
      return; // the form stays as it was
    }
    if (rows.length === 0) {
      showMessage(billTexts.noStructure, 'info');
      return;
    }
    for (const box of byId('invLineChecks').querySelectorAll('.inv-line-cb')) {
      const structure = rows.find((row) => String(row.fee_type_id) === box.dataset.id);
      if (!structure) continue;
      box.checked = true;
      box.dataset.amount = String(structure.amount);
      box.nextElementSibling.textContent = `${structure.fee_name} — Rs ${wholeRupees(structure.amount)}`;
    }
    showMessage(`Loaded ${rows.length} structure line(s).`, 'success');
  }

  function readBillForm() {
    const studentId = idOf(byId('invStudentId').value);
    let name = byId('invStudentName').value.trim();
    if (!name && studentId !== null) name = state.students.find((s) => s.id === studentId)?.full_name ?? '';
    const lines = [...byId('invLineChecks').querySelectorAll('.inv-line-cb:checked')].map((box) => ({
      feeTypeId: idOf(box.dataset.id ?? ''),
      description: box.dataset.name || 'Fee',
      amount: Number(box.dataset.amount) || 0,
    }));
    const classLabel = formatClassLabel(byId('invClass').value, byId('invSection').value);
    return {
      studentId,
      name,
      classLabel: classLabel || null,
      lines,
      extraDescription: byId('invDesc').value.trim(),
      discountType: byId('invDiscountType').value || null,
      discountValue: Number(byId('invDiscountValue').value) || 0,
      discountReason: byId('invDiscountReason').value.trim() || null,
      dueAt: byId('invDueAt').value || null,
      manualTotal: Number(byId('invAmount').value) || 0,
    };
  }

  /** Stores the bill under the first free invoice number from now on; answers that number. */
  async function storeBill(bill) {
    let invoiceNo = invoiceNumber(Date.now());
    for (let probe = 0; ; probe += 1) {
      try {
        await q.insertBill(schoolId, invoiceNo, bill);
        return invoiceNo;
      } catch (error) {
        if (errorText(error) !== q.INVOICE_NUMBER_TAKEN || probe >= maxInvoiceProbes) throw error;
        invoiceNo = nextInvoiceNumber(invoiceNo);
      }
    }
  }

  async function createBill() {
    const input = readBillForm();
    if (!input.name) {
      showMessage(billTexts.nameRequired, 'error');
      return;
    }
    const plan = planBill(input);
    if (plan.error) {
      showMessage(plan.error, 'error');
      return;
    }
    let invoiceNo;
    try {
      invoiceNo = await storeBill({
        studentName: input.name,
        classLabel: input.classLabel,
        description: plan.description,
        amount: plan.amount,
        studentId: input.studentId,
        discountType: input.discountType,
        discountValue: input.discountValue,
        discountReason: input.discountReason,
        dueAt: input.dueAt,
        lines: plan.lines,
      });
    } catch (error) {
      showMessage(writeErrorText(error), 'error');
      return;
    }
    hideDialog(invoiceOverlay);
    form.reset();
    ctx.changed();
    showNewBills();
    const discount = plan.discount > 0 ? ` (discount ${rs(plan.discount)})` : '';
    showMessage(`Bill ${invoiceNo} created${discount}.`, 'success');
  }

  function openPaymentForm(id) {
    const bill = state.bill(id);
    if (!bill) return;
    const left = remaining(bill.amount, bill.amount_paid);
    byId('payInvoiceId').value = String(bill.id);
    byId('paySummary').textContent = `${bill.invoice_no} · Due ${rs(bill.amount)} · Paid ${rs(bill.amount_paid ?? 0)} · Remaining ${rs(left)}`;
    byId('payAmount').value = left.toFixed(2);
    showDialog(payOverlay);
  }

  async function recordPayment() {
    const id = idOf(byId('payInvoiceId').value);
    const payment = Number(byId('payAmount').value) || 0;
    if (id === null || !state.bill(id) || toPaise(payment) <= 0) {
      showMessage(billTexts.enterPayment, 'error');
      return;
    }
    try {
      // Worked out from the stored row, not the list: a reload or a sync may have changed it.
      const stored = await q.billBalance(schoolId, id);
      if (!stored) {
        showMessage(billTexts.paymentConflict, 'error');
        loadBills();
        return;
      }
      const plan = planPayment(stored.amount, stored.amount_paid, payment);
      if (plan.error) {
        showMessage(plan.error, 'error');
        return;
      }
      const changed = await q.recordPayment(schoolId, id, { ...plan, readPaid: stored.amount_paid ?? 0 });
      if (changed === 0) {
        showMessage(billTexts.paymentConflict, 'error');
        loadBills();
        return;
      }
      hideDialog(payOverlay);
      ctx.changed();
      showPaidBill(id);
      showMessage(paymentSavedText(plan.status, plan.excess), 'success');
    } catch (error) {
      showMessage(writeErrorText(error), 'error');
    }
  }

  async function openBillPreview(id) {
    const bill = state.bill(id);
    if (!bill) return;
    try {
      const lines = await q.billLines(schoolId, bill.id);
      showBillSheet(byId('billPrintArea'), billRecord(bill, lines, { name: ctx.schoolName, logo: ctx.getLogo() }));
      showDialog(printOverlay);
    } catch (error) {
      showMessage(`Print bill failed: ${errorText(error)}`, 'error');
    }
  }

  byId('openAddInvoice').addEventListener('click', openNewBill);
  byId('cancelInvoiceModal').addEventListener('click', () => hideDialog(invoiceOverlay));
  byId('invStudentId').addEventListener('change', onStudentChosen);
  byId('invLoadStructure').addEventListener('click', loadClassStructure);
  guardSubmit(form, createBill);
  byId('cancelPayModal').addEventListener('click', () => hideDialog(payOverlay));
  guardSubmit(byId('payForm'), recordPayment);
  byId('closeBillPrint').addEventListener('click', () => hideDialog(printOverlay));
  byId('doBillPrint').addEventListener('click', () => window.print());
  container.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    const id = idOf(button?.closest('tr[data-id]')?.dataset.id ?? '');
    if (id === null) return;
    if (button.classList.contains('pay-inv-btn')) openPaymentForm(id);
    else if (button.classList.contains('print-inv-btn')) openBillPreview(id);
  });

  return { loadBills };
}
