// The FEE TYPES and STRUCTURES tabs and the YEAR ROLLOVER button: the school's price list.
import { checkedAmount } from '../../app/amountRules.js';
import { guardSubmit } from '../../app/busy.js';
import { showMessage } from '../../app/dialog.js';
import { byId, html, setMarkup } from '../../app/dom.js';
import { latestOnly, showInList } from './chunkedList.js';
import { errorText, rolloverLabels, writeErrorText } from './model.js';
import { rs } from './money.js';
import { hideDialog, showDialog } from './overlays.js';
import * as q from './queries.js';
import { errorBlock, faint } from './view.js';

export const catalogTexts = Object.freeze({
  codeAndName: 'Code and name required.',
  codeExists: 'That fee code already exists.',
  typeAndClass: 'Fee type and class required.',
  rolloverQuestion:
    'One-click academic year rollover (stub):\n\n• Marks a new year as current\n• Does not delete students or invoices\n\nCreate / advance academic year now?',
});

function feeTypeTable(types) {
  return html`<table class="student-table"><thead><tr><th>Code</th><th>Name</th><th>Default</th><th>Type</th><th></th></tr></thead><tbody>
${types.map(
  (t) => html`<tr data-id="${t.id}"><td>${t.code}</td><td>${t.name}</td><td>${rs(t.default_amount)}</td><td>${Number(t.is_custom) ? 'Custom' : 'Standard'}</td>
<td>${Number(t.active) === 1 ? html`<button type="button" class="btn-outline deactivate-ft">OFF</button>` : html`<span class="status-pill demo">OFF</span>`}</td></tr>`,
)}</tbody></table>`;
}

function structureTable(rows) {
  return html`<table class="student-table"><thead><tr><th>Class</th><th>Section</th><th>Fee</th><th>Amount</th><th>Year</th><th></th></tr></thead><tbody>
${rows.map(
  (s) => html`<tr data-id="${s.id}"><td>${s.class_label}</td><td>${s.section || '—'}</td><td>${s.fee_name}</td><td>${rs(s.amount)}</td><td>${s.academic_year || '—'}</td>
<td><button type="button" class="btn-outline del-fs">DEL</button></td></tr>`,
)}</tbody></table>`;
}

function rowId(event, buttonClass) {
  const button = event.target.closest(`button.${buttonClass}`);
  const id = Number(button?.closest('tr[data-id]')?.dataset.id);
  return Number.isSafeInteger(id) && id > 0 ? id : null;
}

/**
 * Wires the fee-type and structure tabs, their dialogs and the rollover.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./state.js').createState>} state
 * @param {{ onFeeTypes: (types: object[]) => void }} hooks called with each loaded fee-type list
 */
export function wireCatalog(ctx, state, { onFeeTypes }) {
  const schoolId = ctx.schoolId;
  const typeContainer = byId('feeTypeContainer');
  const structureContainer = byId('feeStructureContainer');
  const typeOverlay = byId('feeTypeModalOverlay');
  const structureOverlay = byId('structureModalOverlay');
  const typeLoads = latestOnly();
  const structureLoads = latestOnly();
  let rollingOver = false;

  async function loadFeeTypes() {
    const ticket = typeLoads.begin();
    try {
      await q.seedFeeTypes(schoolId);
      const types = await q.feeTypes(schoolId);
      if (!typeLoads.isLatest(ticket) || !ctx.isCurrent()) return;
      state.feeTypes = types;
      showInList(typeContainer, feeTypeTable(types));
      const active = types.filter((t) => Number(t.active) === 1);
      setMarkup(byId('fsFeeTypeId'), html`${active.map((t) => html`<option value="${t.id}">${t.name} (${t.code})</option>`)}`);
      onFeeTypes(types);
    } catch (error) {
      if (!typeLoads.isLatest(ticket)) return;
      showInList(typeContainer, errorBlock('Could not load fee types.'));
      showMessage(`Fee types error: ${errorText(error)}`, 'error');
    }
  }

  async function loadFeeStructures() {
    const ticket = structureLoads.begin();
    try {
      const rows = await q.feeStructures(schoolId);
      if (!structureLoads.isLatest(ticket) || !ctx.isCurrent()) return;
      state.structures = rows;
      showInList(
        structureContainer,
        rows.length === 0 ? faint('No structures yet. Set amounts by class/section.') : structureTable(rows),
      );
    } catch (error) {
      if (!structureLoads.isLatest(ticket)) return;
      showInList(structureContainer, errorBlock('Could not load fee structures.'));
      showMessage(`Fee structures error: ${errorText(error)}`, 'error');
    }
  }

  async function switchOff(id) {
    try {
      await q.switchOffFeeType(schoolId, id);
      ctx.changed();
      await loadFeeTypes();
    } catch (error) {
      showMessage(`Fee type update failed: ${errorText(error)}`, 'error');
    }
  }

  async function saveFeeType() {
    const code = byId('ftCode').value.trim().toUpperCase();
    const name = byId('ftName').value.trim();
    const amount = checkedAmount(byId('ftAmount').value);
    if (!code || !name) {
      showMessage(catalogTexts.codeAndName, 'error');
      return;
    }
    if ('error' in amount) {
      showMessage(amount.error, 'error');
      return;
    }
    try {
      await q.addFeeType(schoolId, { code, name, amount: amount.value });
    } catch (error) {
      showMessage(errorText(error).includes('UNIQUE') ? catalogTexts.codeExists : writeErrorText(error), 'error');
      return;
    }
    hideDialog(typeOverlay);
    ctx.changed();
    await loadFeeTypes();
    showMessage('Fee type saved.', 'success');
  }

  async function deleteStructure(id) {
    try {
      await q.deleteStructure(schoolId, id);
      ctx.changed();
      await loadFeeStructures();
    } catch (error) {
      showMessage(`Could not delete structure: ${errorText(error)}`, 'error');
    }
  }

  async function saveStructure() {
    const feeTypeId = Number(byId('fsFeeTypeId').value);
    const classLabel = byId('fsClass').value.trim();
    const section = byId('fsSection').value.trim() || null;
    const amount = checkedAmount(byId('fsAmount').value);
    const year = byId('fsYear').value.trim() || null;
    if (!Number.isSafeInteger(feeTypeId) || feeTypeId <= 0 || !classLabel) {
      showMessage(catalogTexts.typeAndClass, 'error');
      return;
    }
    if ('error' in amount) {
      showMessage(amount.error, 'error');
      return;
    }
    try {
      const { rowsAffected } = await q.addStructure(schoolId, { feeTypeId, classLabel, section, amount: amount.value, year });
      // A fee type that is not the school's (a forged option) adds nothing.
      if (rowsAffected === 0) {
        showMessage(catalogTexts.typeAndClass, 'error');
        return;
      }
    } catch (error) {
      showMessage(writeErrorText(error), 'error');
      return;
    }
    hideDialog(structureOverlay);
    ctx.changed();
    await loadFeeStructures();
    showMessage('Fee structure saved.', 'success');
  }

  /**
   * Rolls over from the school's years as read; when they changed since (another window rolled
   * over), reads them once more and rolls over from those. Answers the new label. A failed read
   * rejects before anything is written: guessing "no years" would demote the real current year.
   */
  async function rollOverFrom(yearsRead) {
    const labels = rolloverLabels(await yearsRead, new Date());
    try {
      await q.rollOver(schoolId, labels);
      return labels.label;
    } catch (error) {
      if (errorText(error) !== q.YEARS_CHANGED) throw error;
    }
    const fresh = rolloverLabels(await q.academicYears(schoolId), new Date());
    await q.rollOver(schoolId, fresh);
    return fresh.label;
  }

  async function rolloverAcademicYear() {
    if (rollingOver) return;
    rollingOver = true;
    try {
      // The years are read while the question is open, so ROLLOVER waits for the unit alone.
      const yearsRead = q.academicYears(schoolId);
      yearsRead.catch(() => {}); // reported once ROLLOVER is pressed; a cancel needs no word
      const confirmed = await showMessage(catalogTexts.rolloverQuestion, 'info', { actionLabel: 'ROLLOVER' });
      if (!confirmed) return;
      const label = await rollOverFrom(yearsRead);
      ctx.changed();
      showMessage(`Academic year set to ${label}. Structures copied for the new year.`, 'success');
      if (!byId('acctPanelStructures').hidden) loadFeeStructures();
    } catch (error) {
      showMessage(`Rollover stub error: ${errorText(error)}`, 'error');
    } finally {
      rollingOver = false;
    }
  }

  byId('openAddFeeType').addEventListener('click', () => {
    byId('feeTypeForm').reset();
    showDialog(typeOverlay);
  });
  byId('cancelFeeTypeModal').addEventListener('click', () => hideDialog(typeOverlay));
  guardSubmit(byId('feeTypeForm'), saveFeeType);
  byId('openAddStructure').addEventListener('click', async () => {
    await loadFeeTypes();
    byId('structureForm').reset();
    showDialog(structureOverlay);
  });
  byId('cancelStructureModal').addEventListener('click', () => hideDialog(structureOverlay));
  guardSubmit(byId('structureForm'), saveStructure);
  byId('openRolloverStub').addEventListener('click', rolloverAcademicYear);
  typeContainer.addEventListener('click', (event) => {
    const id = rowId(event, 'deactivate-ft');
    if (id !== null) switchOff(id);
  });
  structureContainer.addEventListener('click', (event) => {
    const id = rowId(event, 'del-fs');
    if (id !== null) deleteStructure(id);
  });

  return { loadFeeTypes, loadFeeStructures };
}
