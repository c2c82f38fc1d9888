// The FEE TYPES and STRUCTURES tabs and the YEAR ROLLOVER button: the school's price list. The lists
// are in catalog.lists.js, what the buttons do in catalog.actions.js; this file wires them.
import { guardSubmit } from '../../app/busy.js';
import { byId } from '../../app/dom.js';
import { hideDialog, showDialog } from './overlays.js';
import { catalogActions } from './catalog.actions.js';
import { catalogLists } from './catalog.lists.js';
import { idOf } from './model.js';

/** The id of the row whose button of that class was clicked, or null. */
function rowId(event, buttonClass) {
  const button = event.target.closest(`button.${buttonClass}`);
  return idOf(button?.closest('tr[data-id]')?.dataset.id);
}

/**
 * Wires the fee-type and structure tabs, their dialogs and the rollover.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./state.js').createState>} state
 * @param {{ onFeeTypes: (types: object[]) => void }} hooks called with each loaded fee-type list
 */
export function wireCatalog(ctx, state, { onFeeTypes }) {
  const typeOverlay = byId('feeTypeModalOverlay');
  const structureOverlay = byId('structureModalOverlay');
  const lists = catalogLists(ctx, state, { onFeeTypes });
  const act = catalogActions(ctx, lists);

  byId('openAddFeeType').addEventListener('click', () => {
    byId('feeTypeForm').reset();
    showDialog(typeOverlay);
  });
  byId('cancelFeeTypeModal').addEventListener('click', () => hideDialog(typeOverlay));
  guardSubmit(byId('feeTypeForm'), act.saveFeeType);
  byId('openAddStructure').addEventListener('click', async () => {
    await lists.loadFeeTypes();
    byId('structureForm').reset();
    showDialog(structureOverlay);
  });
  byId('cancelStructureModal').addEventListener('click', () => hideDialog(structureOverlay));
  guardSubmit(byId('structureForm'), act.saveStructure);
  byId('openRolloverStub').addEventListener('click', act.rolloverAcademicYear);
  byId('feeTypeContainer').addEventListener('click', (event) => {
    const id = rowId(event, 'deactivate-ft');
    if (id !== null) act.switchOff(id);
  });
  byId('feeStructureContainer').addEventListener('click', (event) => {
    const id = rowId(event, 'del-fs');
    if (id !== null) act.deleteStructure(id);
  });

  return lists;
}
