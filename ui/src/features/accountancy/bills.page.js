// The BILLS tab: the list of bills (bills.list.js), the new-bill form with fee lines and discounts,
// payments and the printable bill (bills.actions.js), wired to the tab's buttons and dialogs.
import { guardSubmit } from '../../app/busy.js';
import { byId, html, setMarkup } from '../../app/dom.js';
import { hideDialog } from './overlays.js';
import { billActions } from './bills.actions.js';
import { billListView } from './bills.list.js';
import { idOf } from './model.js';
import { feeLineLabel } from './view.js';

/** The fee-line checkboxes of the new-bill form from the fee-type list (active types only). */
export function renderFeeLineChecks(container, types) {
  const active = types.filter((type) => Number(type.active) === 1);
  setMarkup(
    container,
    active.length === 0
      ? html`<span class="acct-faint-inline">No fee types yet.</span>`
      : html`${active.map(
          (type) => html`<label class="acct-line-check"><input type="checkbox" class="inv-line-cb" data-id="${type.id}" data-name="${type.name}" data-amount="${type.default_amount}"><span>${feeLineLabel(type.name, type.default_amount)}</span></label>`,
        )}`,
  );
}

/**
 * Wires the BILLS tab and its dialogs.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./state.js').createState>} state
 */
export function wireBills(ctx, state, { loadFeeTypes }) {
  const container = byId('invoiceListContainer');
  const list = billListView(ctx, state, container);
  const act = billActions(ctx, state, { list, loadFeeTypes });

  byId('openAddInvoice').addEventListener('click', act.openNewBill);
  byId('cancelInvoiceModal').addEventListener('click', () => hideDialog(byId('invoiceModalOverlay')));
  byId('invStudentId').addEventListener('change', act.onStudentChosen);
  byId('invLoadStructure').addEventListener('click', act.loadClassStructure);
  guardSubmit(byId('invoiceForm'), act.createBill);
  byId('cancelPayModal').addEventListener('click', () => hideDialog(byId('payModalOverlay')));
  guardSubmit(byId('payForm'), act.recordPayment);
  byId('closeBillPrint').addEventListener('click', () => hideDialog(byId('billPrintOverlay')));
  byId('doBillPrint').addEventListener('click', () => window.print());
  container.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    const id = idOf(button?.closest('tr[data-id]')?.dataset.id ?? '');
    if (id === null) return;
    if (button.classList.contains('pay-inv-btn')) act.openPaymentForm(id);
    else if (button.classList.contains('print-inv-btn')) act.openBillPreview(id);
  });

  return { loadBills: list.loadBills };
}
