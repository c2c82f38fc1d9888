// The timetable page: the school's weekly routine, generated in one press from the teacher-class
// assignments, checked for teachers booked twice at one hour, filtered by class and day, and
// corrected cell by cell. Every save reloads the whole list and draws it again.

import { showMessage } from '../../app/dialog.js';
import { byId, html, setMarkup } from '../../app/dom.js';
import { modulePageFrame } from '../../app/frame.js';
import { errorText } from '../../native/errorText.js';
import {
  BREAK_PERIOD, NAME_SEPARATOR, cellSubject, cellText, dayListSlots, dayName, failureText, findConflicts,
  generationMessage, gridIndex, gridLoad, periodSlots, pillText, slotGoneText, toTimetableSlot, visibleSlots, weekDays,
} from './model.js';
import * as q from './queries.js';

const dayOptions = [['ALL', 'FULL WEEK'], ['0', 'MONDAY'], ['1', 'TUESDAY'], ['2', 'WEDNESDAY'], ['3', 'THURSDAY'], ['4', 'FRIDAY']];
const EMPTY_TEXT = 'No timetable yet — press AUTO GENERATE.';

const emptyRow = () => html`<tr><td colspan="6" class="tt-empty">${EMPTY_TEXT}</td></tr>`;

/** A failed write as the message dialog shows it. */
const writeFailure = (err) => `ERROR: ${JSON.stringify(errorText(err))}`;

/**
 * The page's markup, as drawn before the first load: no slots, "NO CONFLICTS", 0 slots at 0 %.
 * @param {string[]} modules the modules the user may open
 */
export function schedulePage(modules) {
  return modulePageFrame('schedule', modules, html`
  <div class="dash-header">
    <div>
      <div class="label-caps">TEMPORAL_GRID</div>
      <h2>School Routine</h2>
      <p>Auto-generate a weekly timetable from classes, subjects &amp; teachers — then edit any slot.</p>
    </div>
    <div class="tt-actions">
      <button type="button" id="ttClearBtn" class="btn-outline">CLEAR</button>
      <button type="button" id="ttGenerateBtn" class="btn-primary">AUTO GENERATE</button>
    </div>
  </div>
  <div class="student-toolbar tt-toolbar">
    <select id="ttClassFilter" class="student-filter-select"><option value="">All classes</option></select>
    <select id="dayFilter" class="student-filter-select">${dayOptions.map(([value, text]) => html`<option value="${value}">${text}</option>`)}</select>
    <span id="ttConflictBadge" class="status-pill live">NO CONFLICTS</span>
  </div>
  <div class="module-panel">
    <div class="module-panel-header"><span class="label-caps">DAY VIEW</span><span class="status-pill live">LIVE</span></div>
    <div id="daySlotList" class="slot-list"></div>
    <div class="fin-bar-wrap tt-load">
      <span class="stat-label">GRID LOAD</span>
      <div class="fin-bar"><div id="utilBar"></div></div>
      <div class="fin-bar-label">Slots: <span id="slotCount">0</span> · Fill: <span id="utilVal">0%</span></div>
    </div>
  </div>
  <div class="module-panel tt-grid-panel">
    <div class="module-panel-header"><span class="label-caps">WEEKLY_GRID</span></div>
    <div id="ttConflictList" class="tt-conflict-list"></div>
    <div class="temporal-grid-wrap">
      <table id="ttWeeklyTable" class="tt-table">
        <thead><tr><th>Class \\ Period</th>${periodSlots.map((p) => html`<th>${p.label}</th>`)}</tr></thead>
        <tbody id="ttWeeklyBody">${emptyRow()}</tbody>
      </table>
    </div>
    <p class="tt-footnote">Days: ${weekDays.join(NAME_SEPARATOR)}. Break period stays free. Edit subject text in a cell and blur to save.</p>
  </div>`);
}

/** One grid cell: the first slot's text, marked when its teacher is booked by another class then. */
function cellMarkup(index, key, day, period) {
  const slot = index.slotAt(key, day, period);
  const classes = index.isConflict(slot) ? 'tt-slot-edit tt-conflict' : 'tt-slot-edit';
  const readonly = period === BREAK_PERIOD ? html` readonly` : '';
  const text = cellText(slot);
  // The whole text on hover, for a cell too narrow to show it.
  const title = text ? html` title="${text}"` : '';
  return html`<td class="tt-slot-cell"><input type="text" class="${classes}" data-class="${key}" data-day="${day}" data-period="${period}" value="${text}"${title}${readonly}></td>`;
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
 * Wires the drawn page and starts the first load without waiting for it. The page state (slots,
 * filters) lives for this visit only.
 * @param {import('../../app/router.js').PageContext} ctx
 */
export function attachSchedule(ctx) {
  const state = {
    slots: [],
    classFilter: '',
    dayFilter: 'ALL',
    // Derived once per load: filters change neither.
    conflicts: [],
    index: gridIndex([]),
  };

  function renderTimetable() {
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

  function showClassOptions() {
    const select = byId('ttClassFilter');
    setMarkup(select, html`<option value="">All classes</option>${state.index.classKeys.map((key) => html`<option value="${key}">${key}</option>`)}`);
    // A class that vanished stays the filter: the select then shows no choice and the grid no class.
    select.value = state.classFilter;
  }

  /**
   * Reads the school's slots and draws them. A failed query shows an empty timetable; a database
   * that cannot be opened leaves the page as it is.
   */
  async function loadTimetable() {
    let rows;
    try {
      rows = await q.loadSlots(ctx.schoolId);
    } catch {
      rows = [];
    }
    if (rows === null || !ctx.isCurrent()) return;
    state.slots = rows.map(toTimetableSlot);
    state.conflicts = findConflicts(state.slots);
    state.index = gridIndex(state.slots);
    showClassOptions();
    renderTimetable();
  }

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
      await showMessage(writeFailure(err), 'error');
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
      await showMessage(failureText(err), 'error');
    }
  }

  async function clear() {
    const confirmed = await showMessage('Clear the entire weekly timetable?', 'info', { actionLabel: 'CLEAR' });
    if (!confirmed) return;
    try {
      await q.clearTimetable(ctx.schoolId);
    } catch (err) {
      await showMessage(writeFailure(err), 'error');
      return;
    }
    ctx.changed();
    await loadTimetable();
    await showMessage('Timetable cleared.', 'success');
  }

  byId('ttGenerateBtn').addEventListener('click', generate);
  byId('ttClearBtn').addEventListener('click', clear);
  byId('ttClassFilter').addEventListener('change', (event) => {
    state.classFilter = event.target.value;
    renderTimetable();
  });
  byId('dayFilter').addEventListener('change', (event) => {
    state.dayFilter = event.target.value === 'ALL' ? 'ALL' : Number(event.target.value);
    renderTimetable();
  });
  // One listener for every cell: a cell's change (blur or Enter after typing) saves it.
  byId('ttWeeklyBody').addEventListener('change', saveTimetableCell);
  byId('ttWeeklyBody').addEventListener('focusout', (event) => {
    if (event.target.dataset?.pending) saveTimetableCell(event);
  });
  void loadTimetable();
}

export const template = (data, ctx) => schedulePage(ctx.modules);
export const attach = (root, data, ctx) => attachSchedule(ctx);
