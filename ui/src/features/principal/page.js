// The principal's console: the school's staff sign-in accounts (role, password, module grants,
// status) and the teachers' class assignments. The page reads both lists in `load` and draws them
// when they arrive (lists.js); the dialog and the assignment form act through actions.js.

import { guardSubmit } from '../../app/busy.js';
import { byId, html } from '../../app/dom.js';
import { modulePageFrame } from '../../app/frame.js';
import { fieldGroup, formFields } from '../../app/fields.js';
import { modalButtons } from '../../app/registerDialogs.js';
import { rowActions } from '../../app/rowActions.js';
import { moduleIds, moduleLabels, roleDefaultModules, staffRoles } from '../../app/modules.js';
import { roleTicks } from './model.js';
import { passwordLabels, principalActions, setPermissionChecks, showStaffModal } from './actions.js';
import { principalLists, readAssignments, readStaff } from './lists.js';
import { createState } from './state.js';

// Its options are the teachers, filled in when the list arrives.
const teacherField = { label: 'TEACHER *', id: 'taTeacherId', kind: 'select' };

const assignFields = [
  { label: 'CLASS *', id: 'taClass', kind: 'text', placeholder: '8' },
  { label: 'SECTION', id: 'taSection', kind: 'text', placeholder: 'A' },
  { label: 'SUBJECT', id: 'taSubject', kind: 'text', placeholder: 'Mathematics' },
];

// Its label changes between adding and editing (actions.js).
const passwordField = {
  label: passwordLabels.add,
  labelId: 'staffPasswordLabel',
  id: 'staffPassword',
  kind: 'password',
  placeholder: '••••••••',
  autocomplete: 'new-password',
  after: html`<div class="field-hint" id="staffPasswordHint">Required for new staff. Leave blank when editing to keep current password.</div>`,
};

/** The console's markup for the user's module list. */
export function principalPage(modules) {
  return modulePageFrame('principal', modules, html`<div class="dash-header">
    <div><div class="label-caps">PRINCIPAL_CONSOLE</div><h2>Access &amp; Staff Control</h2><p>Create staff logins and grant which modules each person can open.</p></div>
    <button type="button" id="openAddStaff" class="btn-primary header-action">+ ADD STAFF</button>
  </div>
  <div id="staffListContainer" class="student-table-wrap"><p class="list-note">Loading staff...</p></div>
  <div class="module-panel assign-panel">
    <div class="module-panel-header"><span class="label-caps">TEACHER_CLASS_ASSIGN</span><span class="status-pill live">LIVE</span></div>
    <p class="assign-note">Assign faculty to class / section / subject. Teachers see these in Teacher HQ.</p>
    <form id="teacherAssignForm" class="assign-form">
      ${fieldGroup(teacherField, { bareSelect: true, selectClass: 'student-filter-select' })}
      ${assignFields.map((field) => fieldGroup(field))}
      <button type="submit" class="btn-primary">ASSIGN</button>
    </form>
    <div id="teacherAssignContainer" class="student-table-wrap"><p class="list-note">Loading assignments...</p></div>
  </div>
  <div id="staffModalOverlay" class="tessary-modal-overlay page-modal" hidden>
    <div class="tessary-modal-box staff-box">
      <div id="staffModalTitle" class="tessary-modal-title">ADD STAFF</div>
      <form id="staffForm">
        <input type="hidden" id="staffId" value="">
        ${formFields([
          [{ label: 'FULL NAME *', id: 'staffFullName', kind: 'text', placeholder: 'Full name' }],
          [
            { label: 'USERNAME *', id: 'staffUsername', kind: 'text', placeholder: 'login username' },
            { label: 'ROLE *', id: 'staffRole', kind: 'select', options: staffRoles },
          ],
        ])}
        ${fieldGroup(passwordField)}
        <div class="field-group">
          <span class="field-label">MODULE ACCESS</span>
          <div class="field-hint">Unchecked = use role defaults. Check boxes to override.</div>
          <div id="staffPermGrid" class="perm-grid">${moduleIds.map(
            (id) => html`<label class="perm-check"><input type="checkbox" class="staff-perm-cb" value="${id}">${moduleLabels.get(id)}</label>`,
          )}</div>
          <button type="button" id="staffUseRoleDefaults" class="btn-outline">CLEAR → ROLE DEFAULTS</button>
        </div>
        ${formFields([[{ label: 'STATUS', id: 'staffStatus', kind: 'select', options: [{ value: 'active', label: 'Active' }, { value: 'disabled', label: 'Disabled' }] }]])}
        ${modalButtons('cancelStaffModal')}
      </form>
    </div>
  </div>`);
}

/**
 * The route's data: both reads, started now and handed on pending, so the lists show "Loading…"
 * at once. A failure is shown by attach, or dropped when the user has moved on.
 * @param {import('../../app/router.js').PageContext} ctx
 */
export function load(ctx) {
  return { staff: readStaff(ctx), assignments: readAssignments(ctx) };
}

export const template = (data, ctx) => principalPage(ctx.modules);

/**
 * Wires both halves and draws the reads `load` started.
 * @param {HTMLElement} root
 * @param {ReturnType<typeof load>} data
 * @param {import('../../app/router.js').PageContext} ctx
 */
export function attach(root, data, ctx) {
  const state = createState();
  const lists = principalLists(ctx, state);
  const act = principalActions(ctx, state, lists);

  byId('openAddStaff')?.addEventListener('click', () => act.openStaffModal());
  byId('cancelStaffModal')?.addEventListener('click', () => showStaffModal(false));
  byId('staffUseRoleDefaults')?.addEventListener('click', () => setPermissionChecks(null));
  byId('staffRole')?.addEventListener('change', (event) => {
    if (byId('staffId').value === '') setPermissionChecks(roleTicks(event.target.value, roleDefaultModules));
  });
  guardSubmit(byId('staffForm'), act.saveStaffAccount);
  rowActions(lists.staffContainer, { 'edit-staff-btn': act.openStaffModal, 'delete-staff-btn': act.deleteStaff });
  void lists.showStaff(data.staff);
  guardSubmit(byId('teacherAssignForm'), act.assignTeacherToClass);
  rowActions(lists.assignContainer, { 'del-ta-btn': act.removeAssignment });
  void lists.showAssignments(data.assignments);
}
