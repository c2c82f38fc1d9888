// The FEE TYPES and STRUCTURES lists: read and drawn when their tab opens or after a change; the
// fee types also fill the structure form's select and, through `onFeeTypes`, the new-bill form.
import { showInList } from './chunkedList.js';
import { byId, html, setMarkup } from '../../app/dom.js';
import { latestLoads } from '../../app/latestLoads.js';
import { loadList } from './loadList.js';
import { rs } from './money.js';
import * as q from './queries.js';
import { faint } from './view.js';

function feeTypeTable(types) {
  return html`<table class="student-table"><thead><tr><th>Code</th><th>Name</th><th>Default</th><th>Type</th><th></th></tr></thead><tbody>
${types.map(
  (t) => html`<tr data-id="${t.id}"><td>${t.code}</td><td>${t.name}</td><td class="amount">${rs(t.default_amount)}</td><td>${Number(t.is_custom) ? 'Custom' : 'Standard'}</td>
<td>${Number(t.active) === 1 ? html`<button type="button" class="btn-outline deactivate-ft">OFF</button>` : html`<span class="status-pill demo">OFF</span>`}</td></tr>`,
)}</tbody></table>`;
}

function structureTable(rows) {
  return html`<table class="student-table"><thead><tr><th>Class</th><th>Section</th><th>Fee</th><th>Amount</th><th>Year</th><th></th></tr></thead><tbody>
${rows.map(
  (s) => html`<tr data-id="${s.id}"><td>${s.class_label}</td><td>${s.section || '—'}</td><td>${s.fee_name}</td><td class="amount">${rs(s.amount)}</td><td>${s.academic_year || '—'}</td>
<td><button type="button" class="btn-outline del-fs">DEL</button></td></tr>`,
)}</tbody></table>`;
}

/**
 * The two lists' loads; a failed read shows in its list and as a message. `loadFeeTypes` may be
 * given the fee types already being read (the page's first load).
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./state.js').createState>} state
 * @param {{ onFeeTypes: (types: object[]) => void }} hooks called with each loaded fee-type list
 */
export function catalogLists(ctx, state, { onFeeTypes }) {
  const schoolId = ctx.schoolId;
  const typeContainer = byId('feeTypeContainer');
  const structureContainer = byId('feeStructureContainer');
  const typeLoads = latestLoads(ctx);
  const structureLoads = latestLoads(ctx);

  /** Seeds the standard fee types, then reads them all. */
  async function readFeeTypes() {
    await q.seedFeeTypes(schoolId);
    return q.feeTypes(schoolId);
  }

  const loadFeeTypes = (reading) =>
    loadList(typeLoads, typeContainer, 'fee types', () => reading ?? readFeeTypes(), (types) => {
      state.feeTypes = types;
      showInList(typeContainer, feeTypeTable(types));
      const active = types.filter((t) => Number(t.active) === 1);
      setMarkup(byId('fsFeeTypeId'), html`${active.map((t) => html`<option value="${t.id}">${t.name} (${t.code})</option>`)}`);
      onFeeTypes(types);
    });

  const loadFeeStructures = () =>
    loadList(structureLoads, structureContainer, 'fee structures', () => q.feeStructures(schoolId), (rows) => {
      state.structures = rows;
      showInList(structureContainer, rows.length === 0 ? faint('No structures yet. Set amounts by class/section.') : structureTable(rows));
    });

  return { loadFeeTypes, loadFeeStructures };
}
