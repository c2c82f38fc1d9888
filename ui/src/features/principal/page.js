// The principal's console: the school's staff sign-in accounts (role, password, module grants,
// status) and the teachers' class assignments. Passwords are hashed by the native command before
// any statement runs and are never shown, logged or kept in the form after a save. Staff changes
// schedule no sync; assignment changes do.

import { guardSubmit } from '../../app/busy.js';
import { showMessage } from '../../app/dialog.js';
import { byId, html, setMarkup } from '../../app/dom.js';
import { modulePageFrame } from '../../app/frame.js';
import { fieldGroup, formFields } from '../../app/fields.js';
import { orDash } from '../../app/register.js';
import { rowActions } from '../../app/rowActions.js';
import { showFailure, showListNote, showLoadFailure } from '../../app/failure.js';
import { moduleIds, moduleLabels, parsePermissions, roleDefaultModules, roleLabel, staffRoles } from '../../app/modules.js';
import { hashPassword } from '../../native/commands.js';
import {
  accessText, assignmentValues, grantsToStore, roleTicks, staffFailureMessage, staffFormCheck, staffStatusPill, staffTexts, teacherOptionLabel,
} from './model.js';
import * as q from './queries.js';

const errorPrefix = 'ERROR: ';
const passwordLabels = { add: 'PASSWORD *', edit: 'PASSWORD (leave blank to keep)' };

const assignFields = [
  { label: 'CLASS *', id: 'taClass', kind: 'text', placeholder: '8' },
  { label: 'SECTION', id: 'taSection', kind: 'text', placeholder: 'A' },
  { label: 'SUBJECT', id: 'taSubject', kind: 'text', placeholder: 'Mathematics' },
];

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
      <div class="field-group"><label class="field-label" for="taTeacherId">TEACHER *</label><select id="taTeacherId" class="student-filter-select"></select></div>
      ${assignFields.map(fieldGroup)}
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
        <div class="field-group">
          <label class="field-label" id="staffPasswordLabel" for="staffPassword">${passwordLabels.add}</label>
          <div class="field-input-wrap"><input type="password" id="staffPassword" placeholder="••••••••" autocomplete="new-password"></div>
          <div class="field-hint" id="staffPasswordHint">Required for new staff. Leave blank when editing to keep current password.</div>
        </div>
        <div class="field-group">
          <span class="field-label">MODULE ACCESS</span>
          <div class="field-hint">Unchecked = use role defaults. Check boxes to override.</div>
          <div id="staffPermGrid" class="perm-grid">${moduleIds.map(
            (id) => html`<label class="perm-check"><input type="checkbox" class="staff-perm-cb" value="${id}">${moduleLabels.get(id)}</label>`,
          )}</div>
          <button type="button" id="staffUseRoleDefaults" class="btn-outline">CLEAR → ROLE DEFAULTS</button>
        </div>
        ${formFields([[{ label: 'STATUS', id: 'staffStatus', kind: 'select', options: [{ value: 'active', label: 'Active' }, { value: 'disabled', label: 'Disabled' }] }]])}
        <div class="modal-buttons">
          <button type="button" id="cancelStaffModal" class="btn-outline">CANCEL</button>
          <button type="submit" class="btn-primary">SAVE</button>
        </div>
      </form>
    </div>
  </div>`);
}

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

const permissionBoxes = () => [...document.querySelectorAll('#staffPermGrid .staff-perm-cb')];

/** Ticks exactly the boxes whose module id is in the list; no list unticks all. */
function setPermissionChecks(ids) {
  const wanted = new Set(ids ?? []);
  for (const box of permissionBoxes()) box.checked = wanted.has(box.value);
}

/** The ticked module ids in grid order, stored with "dashboard" first; null when none is ticked. */
function collectPermissions() {
  return grantsToStore(permissionBoxes().filter((box) => box.checked).map((box) => box.value));
}

/**
 * Wires both halves and starts both loads.
 * @param {{schoolId: number, changed: () => void}} ctx
 */
export function attachPrincipal(ctx) {
  const staffContainer = byId('staffListContainer');
  const assignContainer = byId('teacherAssignContainer');
  const staffForm = byId('staffForm');
  let staffRows = [];

  const showStaffModal = (shown) => {
    const overlay = byId('staffModalOverlay');
    if (overlay) overlay.hidden = !shown;
  };

  async function loadStaffList() {
    if (!staffContainer?.isConnected) return;
    try {
      const rows = await q.loadStaff(ctx.schoolId);
      if (!staffContainer.isConnected) return;
      staffRows = rows;
      if (rows.length === 0) showListNote(staffContainer, 'No staff yet. Add a Principal first, then teachers and ops roles.');
      else setMarkup(staffContainer, staffTable(rows));
    } catch (error) {
      showLoadFailure(staffContainer, '', error);
    }
  }

  function openStaffModal(id) {
    staffForm?.reset();
    byId('staffId').value = '';
    setPermissionChecks(null);
    const editing = id === undefined ? undefined : staffRows.find((row) => row.id === id);
    if (id !== undefined && !editing) return;
    const title = byId('staffModalTitle');
    const passwordLabel = byId('staffPasswordLabel');
    if (editing) {
      title.textContent = 'EDIT STAFF / ACCESS';
      byId('staffId').value = String(editing.id);
      byId('staffFullName').value = editing.full_name ?? '';
      byId('staffUsername').value = editing.username ?? '';
      byId('staffRole').value = editing.role ?? '';
      byId('staffStatus').value = editing.status ?? '';
      passwordLabel.textContent = passwordLabels.edit;
      setPermissionChecks(parsePermissions(editing.permissions_json));
    } else {
      title.textContent = 'ADD STAFF';
      passwordLabel.textContent = passwordLabels.add;
    }
    showStaffModal(true);
    byId('staffFullName')?.focus();
  }

  async function saveStaffAccount() {
    const passwordField = byId('staffPassword');
    const password = passwordField.value;
    const checked = staffFormCheck({
      staffId: byId('staffId').value,
      fullName: byId('staffFullName').value,
      username: byId('staffUsername').value,
      password,
    });
    if (checked.error) {
      await showMessage(checked.error, 'error');
      return;
    }
    const staffId = byId('staffId').value;
    const account = {
      fullName: checked.fullName,
      username: checked.username,
      role: byId('staffRole').value,
      permissions: collectPermissions(),
      status: byId('staffStatus').value,
    };
    let edited = true;
    try {
      if (checked.isNew) await q.addStaff(ctx.schoolId, account, await hashPassword({ password }));
      else edited = await q.editStaff(ctx.schoolId, Number(staffId), account, password === '' ? null : await hashPassword({ password }));
    } catch (error) {
      await showMessage(staffFailureMessage(error), 'error');
      return;
    }
    passwordField.value = '';
    showStaffModal(false);
    await loadStaffList();
    if (!edited) {
      await showMessage(staffTexts.staffGone, 'error');
      return;
    }
    await showMessage(
      checked.isNew ? 'Staff created. They can log in via STAFF tab with School Code + username.' : 'Staff updated. Module access saved.',
      'success',
    );
  }

  async function deleteStaff(id) {
    try {
      await q.removeStaff(ctx.schoolId, id);
    } catch (error) {
      await showFailure(errorPrefix, error);
      return;
    }
    await showMessage('Staff removed.', 'success');
    await loadStaffList();
  }

  async function loadClassAssignments() {
    const select = byId('taTeacherId');
    if (!select || !assignContainer?.isConnected) return;
    try {
      const teachers = await q.activeTeachers(ctx.schoolId);
      if (!assignContainer.isConnected) return;
      setMarkup(select, html`${teacherOptions(teachers)}`);
      select.selectedIndex = 0;
      const rows = await q.loadAssignments(ctx.schoolId);
      if (!assignContainer.isConnected) return;
      if (rows.length === 0) showListNote(assignContainer, 'No class assignments yet.');
      else setMarkup(assignContainer, assignmentTable(rows));
    } catch (error) {
      showLoadFailure(assignContainer, '', error);
    }
  }

  async function removeAssignment(id) {
    try {
      await q.removeAssignment(ctx.schoolId, id);
    } catch (error) {
      await showFailure(errorPrefix, error);
      return;
    }
    ctx.changed();
    await loadClassAssignments();
  }

  async function assignTeacherToClass() {
    const checked = assignmentValues({
      teacherId: byId('taTeacherId').value,
      classLabel: byId('taClass').value,
      section: byId('taSection').value,
      subject: byId('taSubject').value,
    });
    if (checked.error) {
      await showMessage(checked.error, 'error');
      return;
    }
    let stored;
    try {
      stored = await q.addAssignment(ctx.schoolId, checked.values);
    } catch (error) {
      await showFailure(errorPrefix, error);
      return;
    }
    if (stored === 0) {
      await loadClassAssignments();
      await showMessage(staffTexts.teacherNotFound, 'error');
      return;
    }
    byId('taClass').value = '';
    byId('taSection').value = '';
    ctx.changed();
    await loadClassAssignments();
    await showMessage('Teacher assigned to class.', 'success');
  }

  byId('openAddStaff')?.addEventListener('click', () => openStaffModal());
  byId('cancelStaffModal')?.addEventListener('click', () => showStaffModal(false));
  byId('staffUseRoleDefaults')?.addEventListener('click', () => setPermissionChecks(null));
  byId('staffRole')?.addEventListener('change', (event) => {
    if (byId('staffId').value === '') setPermissionChecks(roleTicks(event.target.value, roleDefaultModules));
  });
  guardSubmit(staffForm, saveStaffAccount);
  rowActions(staffContainer, { 'edit-staff-btn': openStaffModal, 'delete-staff-btn': deleteStaff });
  void loadStaffList();
  guardSubmit(byId('teacherAssignForm'), assignTeacherToClass);
  rowActions(assignContainer, { 'del-ta-btn': removeAssignment });
  void loadClassAssignments();
}

export const template = (data, ctx) => principalPage(ctx.modules);
export const attach = (root, data, ctx) => attachPrincipal(ctx);
