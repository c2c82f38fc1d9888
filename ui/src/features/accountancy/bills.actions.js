// What the BILLS tab does: the new bill (its student, its class's fee structure, its lines and
// discount, a free invoice number), a payment on a bill, and the printable bill. Each action reports
// its outcome as a message; after a write the list is patched, not read again.
import { showMessage } from '../../app/dialog.js';
import { byId, html, setMarkup } from '../../app/dom.js';
import { textOrJson, writeErrorText } from '../../native/errorText.js';
import { hideDialog, showDialog } from './overlays.js';
import { billRecord, formatClassLabel, idOf, invoiceNumber, nextInvoiceNumber } from './model.js';
import { paymentSavedText, planBill, planPayment, remaining, rs, toPaise } from './money.js';
import * as q from './queries.js';
import { showBillSheet } from './sheet.js';
import { feeLineLabel } from './view.js';

export const billTexts = Object.freeze({
  nameRequired: 'Student name required.',
  enterClass: 'Enter class first.',
  noStructure: 'No fee structure for this class/section.',
  enterPayment: 'Enter a payment amount.',
  paymentConflict: 'This bill changed before the payment was saved, so nothing was recorded. The list is shown again: check the bill and enter the payment again.',
});

/** A full circle of invoice numbers is never tried; a school this busy has other problems. */
const maxInvoiceProbes = 1000;

function studentOptions(students) {
  return html`<option value="">Select student...</option>${students.map(
    (s) => html`<option value="${s.id}" data-class="${s.class}" data-section="${s.section}">${s.full_name} (${formatClassLabel(s.class, s.section)})</option>`,
  )}`;
}

/**
 * The tab's actions.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./state.js').createState>} state
 * @param {{ list: ReturnType<import('./bills.list.js').billListView>, loadFeeTypes: () => Promise<void> }} parts
 *   the bill list to patch after a write, and the fee-type load that fills the form's line boxes
 */
export function billActions(ctx, state, { list, loadFeeTypes }) {
  const schoolId = ctx.schoolId;
  const invoiceOverlay = byId('invoiceModalOverlay');
  const payOverlay = byId('payModalOverlay');
  const printOverlay = byId('billPrintOverlay');
  const form = byId('invoiceForm');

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
      setMarkup(box.nextElementSibling, feeLineLabel(structure.fee_name, structure.amount));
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
        if (textOrJson(error) !== q.INVOICE_NUMBER_TAKEN || probe >= maxInvoiceProbes) throw error;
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
    list.showNewBills();
    const discount = plan.discount > 0 ? ` (discount ${rs(plan.discount)})` : '';
    showMessage(`Bill ${invoiceNo} created${discount}.`, 'success');
  }

  function openPaymentForm(id) {
    const bill = state.bill(id);
    if (!bill) return;
    const left = remaining(bill.amount, bill.amount_paid);
    byId('payInvoiceId').value = String(bill.id);
    // Each amount stays on one line with its name.
    const amount = (name, value) => html`<span class="amount">${name} ${rs(value)}</span>`;
    setMarkup(byId('paySummary'), html`${bill.invoice_no} · ${amount('Due', bill.amount)} · ${amount('Paid', bill.amount_paid ?? 0)} · ${amount('Remaining', left)}`);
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
        list.loadBills();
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
        list.loadBills();
        return;
      }
      hideDialog(payOverlay);
      ctx.changed();
      list.showPaidBill(id);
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
      showMessage(`Print bill failed: ${textOrJson(error)}`, 'error');
    }
  }

  return { openNewBill, onStudentChosen, loadClassStructure, createBill, openPaymentForm, recordPayment, openBillPreview };
}
