// Teacher HQ: a welcome, the signed-in teacher's own classes (the administrator sees an overview
// of the school's), an attendance placeholder and the link to LMS Lite. Nothing here writes.

import { showMessage } from '../../app/dialog.js';
import { byId, html, setMarkup } from '../../app/dom.js';
import { modulePageFrame } from '../../app/frame.js';
import { pendingRead } from '../../app/pendingRead.js';
import { errorJson } from '../../native/errorText.js';
import { attendanceMessage, classListText, classOptionText, matchName, teachersNamed } from './model.js';
import * as q from './queries.js';

const noClasses = 'No classes assigned yet. Ask Principal to assign you in Principal Console.';

/**
 * The Teacher HQ markup.
 * @param {string[]} modules
 * @param {string} name the staff member's full name, or the school's name for its administrator
 */
export function teacherHqPage(modules, name) {
  return modulePageFrame('teacher_hq', modules, html`<div class="dash-header">
    <div><div class="label-caps">TEACHER_HQ</div><h2>Welcome, ${name || 'Teacher'}</h2><p>Your teaching workspace — classes assigned by Principal, attendance stub, and LMS quick links.</p></div>
  </div>
  <div class="os-card-grid">
    <div class="module-panel">
      <div class="module-panel-header"><span class="label-caps">MY_CLASSES</span><span class="status-pill live">LIVE</span></div>
      <p class="hq-panel-text">Classes / sections / subjects linked to your faculty profile.</p>
      <ul id="teacherClassList" class="os-simple-list"><li class="hq-dim">Loading assignments...</li></ul>
    </div>
    <div class="module-panel">
      <div class="module-panel-header"><span class="label-caps">ATTENDANCE</span><span class="status-pill demo">STUB</span></div>
      <p class="hq-panel-text">Mark present / absent for today's period — scoped to your assigned classes.</p>
      <select id="teacherAttendanceClass" class="student-filter-select hq-wide"></select>
      <button type="button" id="teacherAttendanceStub" class="btn-outline hq-panel-button">OPEN ATTENDANCE STUB</button>
    </div>
    <div class="module-panel">
      <div class="module-panel-header"><span class="label-caps">LMS_QUICK</span><span class="status-pill live">LINK</span></div>
      <p class="hq-panel-text">Jump to LMS Lite for materials and assignments.</p>
      <button type="button" id="teacherGoLms" class="btn-primary hq-panel-button">OPEN LMS LITE</button>
    </div>
  </div>`);
}

/**
 * The rows the signed-in user sees: a staff member the assignments of the teachers of their
 * name; the administrator (no staff name) the school's overview.
 */
async function assignedRows(ctx) {
  if (ctx.staffName === null || ctx.staffName === undefined) return q.overview(ctx.schoolId);
  if (matchName(ctx.staffName) === '') return [];
  const teachers = teachersNamed(await q.schoolTeachers(ctx.schoolId), ctx.staffName);
  return teachers.length === 0 ? [] : q.assignmentsOf(ctx.schoolId, teachers.map((t) => t.id));
}

/**
 * Shows the rows `load` started reading in the class list and the attendance select, once they
 * arrive on the page still shown. A failure shows the error as the list's only item, in the error
 * colour; the select stays as it was.
 */
async function showTeacherClasses(ctx, reading) {
  let rows;
  try {
    rows = await ctx.when(reading);
  } catch (error) {
    setMarkup(byId('teacherClassList'), html`<li class="hq-error">${errorJson(error)}</li>`);
    return;
  }
  const list = byId('teacherClassList');
  const select = byId('teacherAttendanceClass');
  if (rows.length === 0) {
    setMarkup(list, html`<li class="hq-dim">${noClasses}</li>`);
    setMarkup(select, html`<option value="">No assigned classes</option>`);
    return;
  }
  setMarkup(list, html`${rows.map((row) => html`<li>${classListText(row)}</li>`)}`);
  setMarkup(select, html`${rows.map((row) => html`<option value="${row.id}">${classOptionText(row)}</option>`)}`);
}

/**
 * The route's data: the class rows, still pending, so the list shows "Loading assignments..." at
 * once. A failure is shown by attach, or dropped with the render when the user has moved on.
 * @param {import('../../app/router.js').PageContext} ctx
 */
export function load(ctx) {
  return { rows: pendingRead(assignedRows(ctx)) };
}

/**
 * Wires the two buttons and shows the class rows when they arrive (not awaited).
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {{rows: Promise<object[]>}} data what `load` answered
 */
export function attachTeacherHq(ctx, data) {
  byId('teacherAttendanceStub')?.addEventListener('click', () => {
    const select = byId('teacherAttendanceClass');
    const chosen = select?.selectedOptions?.[0];
    void showMessage(attendanceMessage(chosen ? chosen.textContent : undefined), 'info');
  });
  byId('teacherGoLms')?.addEventListener('click', () => ctx.navigate('lms'));
  void showTeacherClasses(ctx, data.rows);
}

export const template = (data, ctx) => teacherHqPage(ctx.modules, ctx.displayName);
export const attach = (root, data, ctx) => attachTeacherHq(ctx, data);
