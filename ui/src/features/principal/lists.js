// The console's two lists: the staff accounts, and the teacher choice with the class assignments.
// Each read is drawn only while the page is still the one shown (app/latestLoads.js); a caller
// that awaits a redraw is answered in any case, so a save's own message still follows it.

import { byId, html, setMarkup } from '../../app/dom.js';
import { orDash } from '../../app/register.js';
import { showListNote, showLoadFailure } from '../../app/failure.js';
import { latestLoads } from '../../app/latestLoads.js';
import { roleLabel } from '../../app/modules.js';
import { pendingRead } from '../../app/pendingRead.js';
import { accessText, staffStatusPill, teacherOptionLabel } from './model.js';
import * as q from './queries.js';

function staffTable(rows) {
  return html`<table class="student-table"><thead><tr><th>Name</th><th>Username</th><th>Role</th><th>Access</th><th>Status</th><th>Actions</th></tr></thead><tbody>${rows.map((row) => {
    const pill = staffStatusPill(row.status);
    return html`<tr><td>${row.full_name}</td><td>${row.username}</td><td>${roleLabel(row.role)}</td><td>${accessText(row.permissions_json)}</td><td><span class="status-pill ${pill.modifier}">${pill.text}</span></td><td class="row-buttons"><button type="button" class="btn-outline edit-staff-btn" data-id="${row.id}">EDIT</button><button type="button" class="btn-outline delete-staff-btn" data-id="${row.id}">DELETE</button></td></tr>`;
  })}</tbody></table>`;
}

function assignmentTable(rows) {
  return html`<table class="student-table"><thead><tr><th>Teacher</th><th>Class</th><th>Section</th><th>Subject</th><th></th></tr></thead><tbody>${rows.map(
    (row) => html`<tr><td>${row.teacher_name}</td><td>${row.class_label}</td><td>${orDash(row.section)}</td><td>${orDash(row.subject)}</td><td class="row-buttons"><button type="button" class="btn-outline del-ta-btn" data-id="${row.id}">REMOVE</button></td></tr>`,
  )}</tbody></table>`;
}

function teacherOptions(teachers) {
  if (teachers.length === 0) return html`<option value="">No faculty yet — add teachers first</option>`;
  return teachers.map((t) => html`<option value="${t.id}">${teacherOptionLabel(t)}</option>`);
}

/** The staff rows, read now. */
export const readStaff = (ctx) => pendingRead(q.loadStaff(ctx.schoolId));

/** The active teachers, then the assignments (read after the teachers, as the page draws them). */
export function readAssignments(ctx) {
  const teachers = pendingRead(q.activeTeachers(ctx.schoolId));
  const rows = pendingRead(teachers.then(() => q.loadAssignments(ctx.schoolId)));
  return { teachers, rows };
}

/**
 * The console's lists, drawn into their containers from a read.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./state.js').createState>} state
 */
export function principalLists(ctx, state) {
  const staffContainer = byId('staffListContainer');
  const assignContainer = byId('teacherAssignContainer');

  const staffLoads = latestLoads(ctx);
  const assignLoads = latestLoads(ctx);

  /** Draws the staff read (a new one when none is given); a failure stands in the list. */
  const showStaff = (reading) =>
    staffLoads(async (shown) => {
      try {
        const rows = await shown(reading ?? readStaff(ctx));
        state.staffRows = rows;
        if (rows.length === 0) showListNote(staffContainer, 'No staff yet. Add a Principal first, then teachers and ops roles.');
        else setMarkup(staffContainer, staffTable(rows));
      } catch (error) {
        showLoadFailure(staffContainer, '', error);
      }
    });

  /**
   * Fills the teacher choice, then draws the assignments (both read anew when no read is given);
   * a failure stands in the list.
   */
  const showAssignments = (reading) =>
    assignLoads(async (shown) => {
      const select = byId('taTeacherId');
      const { teachers, rows } = reading ?? readAssignments(ctx);
      try {
        setMarkup(select, html`${teacherOptions(await shown(teachers))}`);
        select.selectedIndex = 0;
        const assignments = await shown(rows);
        if (assignments.length === 0) showListNote(assignContainer, 'No class assignments yet.');
        else setMarkup(assignContainer, assignmentTable(assignments));
      } catch (error) {
        showLoadFailure(assignContainer, '', error);
      }
    });

  return {
    staffContainer,
    assignContainer,
    showStaff,
    showAssignments,
    reloadStaff: () => showStaff(),
    reloadAssignments: () => showAssignments(),
  };
}
