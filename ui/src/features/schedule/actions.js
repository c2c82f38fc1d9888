// The timetable's actions: one press generates the week from the teacher-class assignments, one
// clears it, and a cell's typed subject is saved. Every save reads the whole list again and draws it.
import { showMessage } from '../../app/dialog.js';
import { attemptWrite, showFailure } from '../../app/failure.js';
import { messageText } from '../../native/errorText.js';
import { BREAK_PERIOD, cellSubject, generationMessage, periodSlots, slotGoneText, weekDays } from './model.js';
import * as q from './queries.js';

/**
 * The page's actions.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./state.js').createState>} state
 * @param {{loadTimetable: () => Promise<void>}} page reads the slots again and draws them
 */
export function scheduleActions(ctx, state, { loadTimetable }) {
  /**
   * Saves the subject typed into a teaching cell: the stored slot's subject (its teacher stays), or
   * a new slot without a teacher when none is stored there. A failed save is reported and
   * schedules no sync; so is a shown slot whose class has no slot there any more, and the grid is
   * then read again.
   */
  async function saveTimetableCell(event) {
    const input = event.target;
    if (!(input instanceof HTMLInputElement) || !input.classList.contains('tt-slot-edit') || input.readOnly) return;
    // One save per text of a drawn cell, whichever of change and leaving the cell asks first.
    delete input.dataset.pending;
    if (input.dataset.saving === input.value) return;
    input.dataset.saving = input.value;
    const key = input.dataset.class ?? '';
    const day = Number(input.dataset.day);
    const period = Number(input.dataset.period);
    if (!weekDays[day] || !periodSlots[period] || period === BREAK_PERIOD) return;
    const subject = cellSubject(input.value);
    const classSlot = state.index.classSlot(key);
    if (!classSlot) return;
    const slot = state.index.slotAt(key, day, period);
    let stored = true;
    try {
      if (slot) stored = await q.saveSubject(ctx.schoolId, slot, subject);
      else await q.insertTypedSlot(ctx.schoolId, { class_label: classSlot.class_label, section: classSlot.section, day, period, subject });
    } catch (err) {
      delete input.dataset.saving;
      await showFailure('ERROR: ', err);
      return;
    }
    if (!stored) {
      // The grid shows what is stored now, not the subject that found no slot.
      await loadTimetable();
      await showMessage(slotGoneText(key, day, period), 'error');
      return;
    }
    ctx.changed();
    await loadTimetable();
  }

  async function generate() {
    try {
      const { slots, conflicts } = await q.generateTimetable(ctx.schoolId);
      await q.replaceTimetable(ctx.schoolId, slots);
      ctx.changed();
      await loadTimetable();
      const { text, kind } = generationMessage(slots.length, conflicts);
      await showMessage(text, kind);
    } catch (err) {
      await showMessage(messageText(err), 'error');
    }
  }

  async function clear() {
    const confirmed = await showMessage('Clear the entire weekly timetable?', 'info', { actionLabel: 'CLEAR' });
    if (!confirmed) return;
    if (!(await attemptWrite('ERROR: ', () => q.clearTimetable(ctx.schoolId)))) return;
    ctx.changed();
    await loadTimetable();
    await showMessage('Timetable cleared.', 'success');
  }

  return { saveTimetableCell, generate, clear };
}
