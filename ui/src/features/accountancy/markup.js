// The accountancy page's markup: header, tab bar, the five panels and the five dialogs.
import { html } from '../../app/dom.js';
import { labelledControl as field } from '../../app/fields.js';
import { modulePageFrame } from '../../app/frame.js';

export const tabs = Object.freeze([
  { tab: 'bills', label: 'BILLS', panel: 'acctPanelBills' },
  { tab: 'ledger', label: 'LEDGER', panel: 'acctPanelLedger' },
  { tab: 'catalog', label: 'FEE TYPES', panel: 'acctPanelCatalog' },
  { tab: 'structures', label: 'STRUCTURES', panel: 'acctPanelStructures' },
  { tab: 'reminders', label: 'REMINDERS', panel: 'acctPanelReminders' },
]);


function modal(id, title, boxClass, body) {
  return html`<div id="${id}" class="tessary-modal-overlay acct-modal" hidden>
  <div class="tessary-modal-box ${boxClass}">${title ? html`<div class="tessary-modal-title">${title}</div>` : ''}${body}</div>
</div>`;
}

function formButtons(cancelId, submitLabel) {
  return html`<div class="acct-form-actions">
  <button type="button" id="${cancelId}" class="btn-outline">CANCEL</button>
  <button type="submit" class="btn-primary">${submitLabel}</button>
</div>`;
}

// The fee-line box brings its own look.
const feeLines = field('FEE LINES (from structure / catalog)', html`<div id="invLineChecks" class="acct-line-checks"></div>
<button type="button" id="invLoadStructure" class="btn-outline acct-load-structure">LOAD CLASS STRUCTURE</button>`, { bare: true });

const invoiceForm = html`<form id="invoiceForm" class="acct-form">
${field('STUDENT *', html`<select id="invStudentId"><option value="">Select student...</option></select>`)}
${field('OR TYPE NAME (if not listed)', html`<input type="text" id="invStudentName" placeholder="Manual name fallback">`)}
<div class="acct-form-row">
  ${field('CLASS', html`<input type="text" id="invClass" placeholder="e.g. 8">`)}
  ${field('SECTION', html`<input type="text" id="invSection" placeholder="A">`)}
</div>
${feeLines}
${field('EXTRA DESCRIPTION', html`<input type="text" id="invDesc" placeholder="Optional note">`)}
<div class="acct-form-row">
  ${field('DISCOUNT', html`<select id="invDiscountType"><option value="">None</option><option value="percent">Percent %</option><option value="fixed">Fixed Rs</option></select>`)}
  ${field('DISCOUNT VALUE', html`<input type="number" id="invDiscountValue" min="0" step="0.01" value="0">`)}
</div>
${field('DISCOUNT REASON', html`<input type="text" id="invDiscountReason" placeholder="Scholarship / sibling / hardship...">`)}
<div class="acct-form-row">
  ${field('DUE DATE', html`<input type="date" id="invDueAt">`)}
  ${field('MANUAL TOTAL (if no lines)', html`<input type="number" id="invAmount" min="0" step="0.01" value="0">`)}
</div>
${formButtons('cancelInvoiceModal', 'CREATE BILL')}
</form>`;

const payForm = html`<form id="payForm" class="acct-form">
<input type="hidden" id="payInvoiceId">
<p id="paySummary" class="acct-pay-summary"></p>
${field('AMOUNT PAID NOW (Rs)', html`<input type="number" id="payAmount" min="0" step="0.01">`)}
${formButtons('cancelPayModal', 'SAVE PAYMENT')}
</form>`;

const feeTypeForm = html`<form id="feeTypeForm" class="acct-form">
${field('CODE *', html`<input type="text" id="ftCode" placeholder="CUSTOM_X">`)}
${field('NAME *', html`<input type="text" id="ftName" placeholder="Custom fee name">`)}
${field('DEFAULT AMOUNT (Rs)', html`<input type="number" id="ftAmount" min="0" step="0.01" value="0">`)}
${formButtons('cancelFeeTypeModal', 'SAVE')}
</form>`;

const structureForm = html`<form id="structureForm" class="acct-form">
${field('FEE TYPE *', html`<select id="fsFeeTypeId"></select>`)}
<div class="acct-form-row">
  ${field('CLASS *', html`<input type="text" id="fsClass" placeholder="8">`)}
  ${field('SECTION', html`<input type="text" id="fsSection" placeholder="A (optional)">`)}
</div>
${field('AMOUNT (Rs) *', html`<input type="number" id="fsAmount" min="0" step="0.01" value="0">`)}
${field('ACADEMIC YEAR', html`<input type="text" id="fsYear" placeholder="2082/83">`)}
${formButtons('cancelStructureModal', 'SAVE')}
</form>`;

const billPrint = html`<div id="billPrintArea" class="bill-print-area"></div>
<div class="no-print acct-form-actions">
  <button type="button" id="closeBillPrint" class="btn-outline">CLOSE</button>
  <button type="button" id="doBillPrint" class="btn-primary">PRINT BILL</button>
</div>`;

function panel(id, body) {
  return html`<section id="${id}" class="acct-panel" hidden>${body}</section>`;
}

/** The whole page for the user's module list. */
export function accountancyPage(modules) {
  const main = html`<div class="dash-header">
    <div>
      <div class="label-caps">FISCAL_ACCOUNTANCY</div>
      <h2>School Accounting</h2>
      <p>Fee catalog, class structures, student ledger, invoices, discounts &amp; payment tracking.</p>
    </div>
    <div class="acct-header-actions">
      <button type="button" id="openRolloverStub" class="btn-outline">YEAR ROLLOVER</button>
      <button type="button" id="openAddInvoice" class="btn-primary">+ NEW BILL</button>
    </div>
  </div>
  <div id="acctTabs" class="acct-tabs">
    ${tabs.map((t) => html`<button type="button" class="acct-tab${t.tab === 'bills' ? ' active' : ''}" data-tab="${t.tab}">${t.label}</button>`)}
  </div>
  <section id="acctPanelBills" class="acct-panel">
    <div id="invoiceListContainer" class="student-table-wrap acct-page-list"><p class="acct-faint">Loading...</p></div>
  </section>
  ${panel('acctPanelLedger', html`<div class="student-toolbar">
      <input type="text" id="ledgerSearch" class="student-filter-select acct-ledger-search" placeholder="Search student...">
    </div>
    <div id="ledgerContainer" class="student-table-wrap acct-page-list"><p class="acct-faint">Loading ledger...</p></div>`)}
  ${panel('acctPanelCatalog', html`<div class="acct-panel-actions"><button type="button" id="openAddFeeType" class="btn-outline">+ FEE TYPE</button></div>
    <div id="feeTypeContainer" class="student-table-wrap acct-page-list"><p class="acct-faint">Loading...</p></div>`)}
  ${panel('acctPanelStructures', html`<div class="acct-panel-actions"><button type="button" id="openAddStructure" class="btn-outline">+ STRUCTURE</button></div>
    <div id="feeStructureContainer" class="student-table-wrap acct-page-list"><p class="acct-faint">Loading...</p></div>`)}
  ${panel('acctPanelReminders', html`<div class="module-panel">
      <div class="module-panel-header"><span class="label-caps">SMART_FEE_REMINDER</span><span class="status-pill live">DRAFT</span></div>
      <p class="acct-note">Generates SMS / WhatsApp text for unpaid fees (English + Nepali). Copy only — no send API.</p>
      <div id="reminderListContainer" class="student-table-wrap acct-page-list"><p class="acct-faint">Loading unpaid...</p></div>
    </div>
    <div id="reminderDraftBox" class="module-panel" hidden>
      <div class="module-panel-header"><span class="label-caps">MESSAGE_DRAFT</span>
        <span class="acct-draft-actions">
          <button type="button" id="reminderLangEn" class="btn-outline">ENGLISH</button>
          <button type="button" id="reminderLangNp" class="btn-outline">NEPALI</button>
          <button type="button" id="copyReminderDraft" class="btn-primary">COPY</button>
        </span>
      </div>
      <textarea id="reminderDraftText" class="acct-draft-text" rows="6"></textarea>
    </div>`)}`;
  return html`${modulePageFrame('accountancy', modules, main)}
${modal('invoiceModalOverlay', 'NEW FEE BILL', 'acct-box-invoice', invoiceForm)}
${modal('payModalOverlay', 'RECORD PAYMENT', 'acct-box-pay', payForm)}
${modal('feeTypeModalOverlay', 'FEE TYPE', 'acct-box-fee-type', feeTypeForm)}
${modal('structureModalOverlay', 'FEE STRUCTURE', 'acct-box-structure', structureForm)}
${modal('billPrintOverlay', '', 'bill-print-box', billPrint)}`;
}
