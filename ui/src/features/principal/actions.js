// The console's actions: the staff dialog (add, edit, delete) and the teacher-class assignments.
// Passwords are hashed by the native command before any statement runs and are never kept in the
// form after a save. Only assignment changes schedule a sync.

import { showMessage } from '../../app/dialog.js';
import { byId } from '../../app/dom.js';
import { attemptWrite, showFailure } from '../../app/failure.js';
import { parsePermissions } from '../../app/modules.js';
import { hashPassword } from '../../native/commands.js';
import { assignmentValues, grantsToStore, staffFailureMessage, staffFormCheck, staffTexts } from './model.js';
import * as q from './queries.js';

const errorPrefix = 'ERROR: ';
export const passwordLabels = { add: 'PASSWORD *', edit: 'PASSWORD (leave blank to keep)' };

const permissionBoxes = () => [...document.querySelectorAll('#staffPermGrid .staff-perm-cb')];

/** Ticks exactly the boxes whose module id is in the list; no list unticks all. */
export function setPermissionChecks(ids) {
  const wanted = new Set(ids ?? []);
  for (const box of permissionBoxes()) box.checked = wanted.has(box.value);
}

/** The ticked module ids in grid order, stored with "dashboard" first; null when none is ticked. */
function collectPermissions() {
  return grantsToStore(permissionBoxes().filter((box) => box.checked).map((box) => box.value));
}

/** Shows or hides the staff dialog. */
export function showStaffModal(shown) {
  const overlay = byId('staffModalOverlay');
  if (overlay) overlay.hidden = !shown;
}

/**
 * The console's actions, drawing through its lists.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {ReturnType<import('./state.js').createState>} state
 * @param {ReturnType<import('./lists.js').principalLists>} lists
 */
export function principalActions(ctx, state, lists) {
  function openStaffModal(id) {
    byId('staffForm')?.reset();
    byId('staffId').value = '';
    setPermissionChecks(null);
    const editing = id === undefined ? undefined : state.staffRows.find((row) => row.id === id);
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
    await lists.reloadStaff();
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
    if (!(await attemptWrite(errorPrefix, () => q.removeStaff(ctx.schoolId, id)))) return;
    await showMessage('Staff removed.', 'success');
    await lists.reloadStaff();
  }

  async function removeAssignment(id) {
    if (!(await attemptWrite(errorPrefix, () => q.removeAssignment(ctx.schoolId, id)))) return;
    ctx.changed();
    await lists.reloadAssignments();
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
      await lists.reloadAssignments();
      await showMessage(staffTexts.teacherNotFound, 'error');
      return;
    }
    byId('taClass').value = '';
    byId('taSection').value = '';
    ctx.changed();
    await lists.reloadAssignments();
    await showMessage('Teacher assigned to class.', 'success');
  }

  return { openStaffModal, saveStaffAccount, deleteStaff, removeAssignment, assignTeacherToClass };
}
