// The timetable page: the school's weekly routine, generated in one press from the teacher-class
// assignments, checked for teachers booked twice at one hour, filtered by class and day, and
// corrected cell by cell. The page reads the slots in `load` and draws them when they arrive
// (view.js); the buttons and cells act through actions.js.

import { byId, html } from '../../app/dom.js';
import { modulePageFrame } from '../../app/frame.js';
import { latestLoads } from '../../app/latestLoads.js';
import { NAME_SEPARATOR, periodSlots, weekDays } from './model.js';
import { scheduleActions } from './actions.js';
import * as q from './queries.js';
import { createState } from './state.js';
import { emptyRow, renderTimetable, showClassOptions } from './view.js';

const dayOptions = [['ALL', 'FULL WEEK'], ['0', 'MONDAY'], ['1', 'TUESDAY'], ['2', 'WEDNESDAY'], ['3', 'THURSDAY'], ['4', 'FRIDAY']];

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

/**
 * The school's slots, read now: a failed query reads as no slots; null (a database that cannot be
 * opened) leaves the page as it is.
 */
const readSlots = (ctx) => q.loadSlots(ctx.schoolId).catch(() => []);

/**
 * The route's data: the first read, started now and handed on pending while the page shows its
 * empty timetable.
 * @param {import('../../app/router.js').PageContext} ctx
 */
export function load(ctx) {
  return { slots: readSlots(ctx) };
}

export const template = (data, ctx) => schedulePage(ctx.modules);

/**
 * Wires the drawn page and draws the read `load` started. The page state (slots, filters) lives for
 * this visit only.
 * @param {HTMLElement} root
 * @param {ReturnType<typeof load>} data
 * @param {import('../../app/router.js').PageContext} ctx
 */
export function attach(root, data, ctx) {
  const state = createState();
  const timetableLoads = latestLoads(ctx);

  // A read (a new one when none is given) is drawn only while the page is still shown; its
  // caller is answered in any case.
  const showTimetable = (reading) =>
    timetableLoads(async (shown) => {
      const rows = await shown(reading ?? readSlots(ctx));
      if (rows === null) return;
      state.setRows(rows);
      showClassOptions(state);
      renderTimetable(state);
    });

  const act = scheduleActions(ctx, state, { loadTimetable: () => showTimetable() });
  byId('ttGenerateBtn').addEventListener('click', act.generate);
  byId('ttClearBtn').addEventListener('click', act.clear);
  byId('ttClassFilter').addEventListener('change', (event) => {
    state.classFilter = event.target.value;
    renderTimetable(state);
  });
  byId('dayFilter').addEventListener('change', (event) => {
    state.dayFilter = event.target.value === 'ALL' ? 'ALL' : Number(event.target.value);
    renderTimetable(state);
  });
  // One listener for every cell: a cell's change (blur or Enter after typing) saves it.
  byId('ttWeeklyBody').addEventListener('change', act.saveTimetableCell);
  byId('ttWeeklyBody').addEventListener('focusout', (event) => {
    if (event.target.dataset?.pending) act.saveTimetableCell(event);
  });
  void showTimetable(data.slots);
}
