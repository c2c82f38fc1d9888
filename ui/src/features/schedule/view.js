// The timetable as drawn from the page's state: the conflict badge and list, the day view with its
// load bar, the class choice and the weekly grid. Drawing keeps the cell being typed in.
import { byId, html, setMarkup } from '../../app/dom.js';
import { BREAK_PERIOD, cellText, dayListSlots, dayName, gridLoad, periodSlots, pillText, visibleSlots } from './model.js';

const EMPTY_TEXT = 'No timetable yet — press AUTO GENERATE.';

export const emptyRow = () => html`<tr><td colspan="6" class="tt-empty">${EMPTY_TEXT}</td></tr>`;

/**
 * One grid cell: the first slot's text, marked when its teacher is booked by another class then.
 * The field being typed in holds one line; the text is shown whole, wrapped, under it.
 */
function cellMarkup(index, key, day, period) {
  const slot = index.slotAt(key, day, period);
  const classes = index.isConflict(slot) ? 'tt-slot-edit tt-conflict' : 'tt-slot-edit';
  const readonly = period === BREAK_PERIOD ? html` readonly` : '';
  const text = cellText(slot);
  // The whole text on hover, for a cell too narrow to show it.
  const title = text ? html` title="${text}"` : '';
  return html`<td class="tt-slot-cell"><div class="tt-slot"><input type="text" class="${classes}" data-class="${key}" data-day="${day}" data-period="${period}" value="${text}"${title}${readonly}><span class="tt-slot-text" aria-hidden="true">${text}</span></div></td>`;
}

/** The grid body for the shown day: a "Showing" line, then one row per class key. */
function gridBody(index, keys, day, dayFilter) {
  const showing = dayFilter === 'ALL' ? 'Mon (switch day filter for others)' : dayName(day);
  return html`<tr><td colspan="6" class="tt-showing">Showing: ${showing}</td></tr>${keys.map((key) => html`<tr><td><strong>${key}</strong></td>${periodSlots.map((p) => cellMarkup(index, key, day, p.index))}</tr>`)}`;
}

/**
 * The grid cell being typed in, if any: a save of the cell just left redraws the grid while the
 * user is already in the next one, and must not take their place or their typing away.
 */
function focusedCell(body) {
  const input = document.activeElement;
  if (!(input instanceof HTMLInputElement) || !body.contains(input)) return null;
  const { class: key, day, period } = input.dataset;
  return { key, day, period, value: input.value, typed: input.value !== input.defaultValue, start: input.selectionStart, end: input.selectionEnd };
}

/** Puts the focus (and any text typed but not yet saved) back into the same cell of the new grid. */
function restoreFocus(body, focused) {
  const input = [...body.querySelectorAll('input.tt-slot-edit')].find(
    (cell) => cell.dataset.class === focused.key && cell.dataset.day === focused.day && cell.dataset.period === focused.period,
  );
  if (!input) return;
  if (focused.typed) {
    input.value = focused.value;
    // A value set by script raises no change event when the cell is left; this mark asks for the save.
    input.dataset.pending = '1';
  }
  input.focus();
  input.setSelectionRange(focused.start, focused.end);
}

/**
 * Draws the state into the page.
 * @param {ReturnType<import('./state.js').createState>} state
 */
export function renderTimetable(state) {
  const badge = byId('ttConflictBadge');
  const count = state.conflicts.length;
  badge.textContent = count ? `${count} CONFLICTS` : 'NO CONFLICTS';
  badge.className = count ? 'status-pill demo' : 'status-pill live';
  setMarkup(byId('ttConflictList'), html`${state.conflicts.map((text) => html`<div>• ${text}</div>`)}`);

  const visible = visibleSlots(state.slots, state.classFilter, state.dayFilter);
  const { count: shown, fill } = gridLoad(visible);
  byId('utilBar').style.width = `${fill}%`;
  byId('utilVal').textContent = `${fill}%`;
  byId('slotCount').textContent = String(shown);

  const pills = dayListSlots(visible, state.dayFilter);
  setMarkup(byId('daySlotList'), pills.length
    ? html`${pills.map((slot) => html`<span class="slot-pill">${pillText(slot)}</span>`)}`
    : html`<span class="slot-pill tt-empty-pill">Empty grid</span>`);

  const body = byId('ttWeeklyBody');
  if (!state.slots.length) {
    setMarkup(body, emptyRow());
    return;
  }
  const day = state.dayFilter === 'ALL' ? 0 : state.dayFilter;
  const keys = state.classFilter ? state.index.classKeys.filter((key) => key === state.classFilter) : state.index.classKeys;
  const focused = focusedCell(body);
  setMarkup(body, gridBody(state.index, keys, day, state.dayFilter));
  if (focused) restoreFocus(body, focused);
}

/** The class choice from the state's class keys; the chosen class stays chosen. */
export function showClassOptions(state) {
  const select = byId('ttClassFilter');
  setMarkup(select, html`<option value="">All classes</option>${state.index.classKeys.map((key) => html`<option value="${key}">${key}</option>`)}`);
  // A class that vanished stays the filter: the select then shows no choice and the grid no class.
  select.value = state.classFilter;
}

