// The FEE TYPES and STRUCTURES lists: read and drawn when their tab opens or after a change; the
// fee types also fill the structure form's select and, through `onFeeTypes`, the new-bill form.
import { latestOnly, showInList } from './chunkedList.js';
import { showMessage } from '../../app/dialog.js';
import { byId, html, setMarkup } from '../../app/dom.js';
import { errorText } from './model.js';
import { rs } from './money.js';
import * as q from './queries.js';
import { errorBlock, faint } from './view.js';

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

/**
 * The two lists' loads; a failed read shows in its list and as a message.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./state.js').createState>} state
 * @param {{ onFeeTypes: (types: object[]) => void }} hooks called with each loaded fee-type list
 */
export function catalogLists(ctx, state, { onFeeTypes }) {
  const schoolId = ctx.schoolId;
  const typeContainer = byId('feeTypeContainer');
  const structureContainer = byId('feeStructureContainer');
  const typeLoads = latestOnly();
  const structureLoads = latestOnly();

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

  return { loadFeeTypes, loadFeeStructures };
}
