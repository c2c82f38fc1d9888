// What the fee catalogue does: a new fee type or class structure, a fee type switched off, a
// structure deleted, and the academic-year rollover. Each reports its outcome as a message and, after
// a write, reads the changed list again.
import { checkedAmount } from '../../app/amountRules.js';
import { showMessage } from '../../app/dialog.js';
import { byId } from '../../app/dom.js';
import { textOrJson, writeErrorText } from '../../native/errorText.js';
import { hideDialog } from './overlays.js';
import { rolloverLabels } from './model.js';
import * as q from './queries.js';

export const catalogTexts = Object.freeze({
  codeAndName: 'Code and name required.',
  codeExists: 'That fee code already exists.',
  typeAndClass: 'Fee type and class required.',
  rolloverQuestion:
    'One-click academic year rollover (stub):\n\n• Marks a new year as current\n• Does not delete students or invoices\n\nCreate / advance academic year now?',
});

/**
 * Why a catalogue form cannot be saved: `missingText` when a required field is empty, else the
 * amount's error; null when it can.
 * @param {boolean} complete
 * @param {string} missingText
 * @param {{error: string}|{value: number}} amount as `checkedAmount` answers
 */
export function formRefusal(complete, missingText, amount) {
  if (!complete) return missingText;
  return 'error' in amount ? amount.error : null;
}

/**
 * The catalogue's actions.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./catalog.lists.js').catalogLists>} lists the lists read again after a write
 */
export function catalogActions(ctx, { loadFeeTypes, loadFeeStructures }) {
  const schoolId = ctx.schoolId;
  const typeOverlay = byId('feeTypeModalOverlay');
  const structureOverlay = byId('structureModalOverlay');
  let rollingOver = false;

  /** A one-row write, then its list read again; a failure is reported after `failure`. */
  async function writeThenReload(write, reload, failure) {
    try {
      await write();
      ctx.changed();
      await reload();
    } catch (error) {
      showMessage(`${failure}${textOrJson(error)}`, 'error');
    }
  }

  const switchOff = (id) => writeThenReload(() => q.switchOffFeeType(schoolId, id), loadFeeTypes, 'Fee type update failed: ');
  const deleteStructure = (id) => writeThenReload(() => q.deleteStructure(schoolId, id), loadFeeStructures, 'Could not delete structure: ');

  async function saveFeeType() {
    const code = byId('ftCode').value.trim().toUpperCase();
    const name = byId('ftName').value.trim();
    const amount = checkedAmount(byId('ftAmount').value);
    const refusal = formRefusal(Boolean(code && name), catalogTexts.codeAndName, amount);
    if (refusal !== null) {
      showMessage(refusal, 'error');
      return;
    }
    try {
      await q.addFeeType(schoolId, { code, name, amount: amount.value });
    } catch (error) {
      showMessage(textOrJson(error).includes('UNIQUE') ? catalogTexts.codeExists : writeErrorText(error), 'error');
      return;
    }
    hideDialog(typeOverlay);
    ctx.changed();
    await loadFeeTypes();
    showMessage('Fee type saved.', 'success');
  }

  async function saveStructure() {
    const feeTypeId = Number(byId('fsFeeTypeId').value);
    const classLabel = byId('fsClass').value.trim();
    const section = byId('fsSection').value.trim() || null;
    const amount = checkedAmount(byId('fsAmount').value);
    const year = byId('fsYear').value.trim() || null;
    const refusal = formRefusal(Number.isSafeInteger(feeTypeId) && feeTypeId > 0 && Boolean(classLabel), catalogTexts.typeAndClass, amount);
    if (refusal !== null) {
      showMessage(refusal, 'error');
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
      if (textOrJson(error) !== q.YEARS_CHANGED) throw error;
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
      showMessage(`Rollover stub error: ${textOrJson(error)}`, 'error');
    } finally {
      rollingOver = false;
    }
  }

  return { switchOff, saveFeeType, deleteStructure, saveStructure, rolloverAcademicYear };
}
