// The LEDGER and REMINDERS tabs: read-only views of the school's bills, and the reminder drafts.
import { showMessage } from '../../app/dialog.js';
import { byId, html } from '../../app/dom.js';
import { drawList, showInList } from './chunkedList.js';
import { latestLoads } from '../../app/latestLoads.js';
import { loadList } from './loadList.js';
import { filterLedger } from './model.js';
import { remaining, rs } from './money.js';
import * as q from './queries.js';
import { reminderDraft } from './reminders.js';
import { faint } from './view.js';

export const ledgerTexts = Object.freeze({
  copied: 'Reminder draft copied. Paste into SMS or WhatsApp.',
  copyFailed: 'Could not copy — select the text manually.',
});

/** Quiet time after the last keystroke in the ledger search before the ledger is read again. */
export const searchDebounceMs = 250;

const ledgerList = {
  listClass: 'acct-ledger',
  heads: ['Student', 'Class', 'Bills', 'Due', 'Paid', 'Remaining'],
  row: (r) => html`<tr><td>${r.student_name}</td><td>${r.class_label || '—'}</td><td>${r.bill_count}</td><td class="amount">${rs(r.due_total)}</td><td class="amount">${rs(r.paid_total)}</td><td class="amount"><b>${rs(Math.max(0, Number(r.remaining) || 0))}</b></td></tr>`,
};

const reminderList = {
  listClass: 'acct-reminders',
  heads: ['Invoice', 'Student', 'Left', 'Guardian', ''],
  row: (r) => html`<tr data-id="${r.id}"><td>${r.invoice_no}</td><td>${r.student_name}</td><td class="amount">${rs(remaining(r.amount, r.amount_paid))}</td>
<td>${r.guardian_phone || r.guardian_name || '—'}</td><td><button type="button" class="btn-outline draft-reminder-btn">DRAFT</button></td></tr>`,
};

/** Puts the text on the clipboard: the clipboard API, else the selected text area's copy command. */
async function copyText(textarea) {
  try {
    await navigator.clipboard.writeText(textarea.value);
    return true;
  } catch {
    textarea.select();
    try {
      return document.execCommand('copy');
    } catch {
      return false;
    }
  }
}

/**
 * Wires the ledger and reminder tabs.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./state.js').createState>} state
 */
export function wireLedger(ctx, state) {
  const schoolId = ctx.schoolId;
  const ledgerContainer = byId('ledgerContainer');
  const reminderContainer = byId('reminderListContainer');
  const draftText = byId('reminderDraftText');
  const ledgerLoads = latestLoads(ctx);
  const reminderLoads = latestLoads(ctx);
  let searchTimer = null;

  /**
   * Reads the ledger of the bills as they are now (bills made meanwhile here or on another
   * computer included), keeps the rows whose student name holds the search text and draws them.
   * Only the answer of the last read started is drawn, so a slow earlier read never overwrites a
   * later search.
   */
  function loadLedger() {
    const search = byId('ledgerSearch').value;
    return loadList(ledgerLoads, ledgerContainer, 'ledger', async () => filterLedger(await q.ledger(schoolId, search), search), (rows) => {
      if (rows.length === 0) showInList(ledgerContainer, faint('No ledger entries yet.'));
      else drawList(ledgerContainer, { ...ledgerList, rows });
    });
  }

  const loadReminders = () =>
    loadList(reminderLoads, reminderContainer, 'reminders', () => q.unpaidBills(schoolId), (rows) => {
      state.reminders = rows;
      if (rows.length === 0) showInList(reminderContainer, faint('No unpaid / partial bills.'));
      else drawList(reminderContainer, { ...reminderList, rows });
    });

  function showDraft() {
    if (state.draftBill) draftText.value = reminderDraft(state.draftBill, state.draftLanguage, ctx.schoolName);
  }

  function setLanguage(language) {
    state.draftLanguage = language;
    showDraft();
  }

  byId('ledgerSearch').addEventListener('input', () => {
    clearTimeout(searchTimer);
    searchTimer = setTimeout(loadLedger, searchDebounceMs);
  });
  reminderContainer.addEventListener('click', (event) => {
    const button = event.target.closest('button.draft-reminder-btn');
    const id = Number(button?.closest('tr[data-id]')?.dataset.id);
    const row = state.reminders.find((r) => Number(r.id) === id);
    if (!row) return;
    state.draftBill = row;
    byId('reminderDraftBox').hidden = false;
    showDraft();
  });
  byId('reminderLangEn').addEventListener('click', () => setLanguage('en'));
  byId('reminderLangNp').addEventListener('click', () => setLanguage('np'));
  byId('copyReminderDraft').addEventListener('click', async () => {
    if (await copyText(draftText)) showMessage(ledgerTexts.copied, 'success');
    else showMessage(ledgerTexts.copyFailed, 'error');
  });

  return { loadLedger, loadReminders };
}
