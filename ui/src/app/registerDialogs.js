// The register's add/edit modal and its delete confirmation: their markup, and SAVE and DELETE,
// which write, change the list (SAVE also reads it again), schedule the sync and report.

import { guardSubmit, oneAtATime } from './busy.js';
import { showMessage } from './dialog.js';
import { byId, html } from './dom.js';
import { showFailure } from './failure.js';
import { formFields } from './fields.js';
import { rowActions } from './rowActions.js';

export const writeErrorPrefix = 'ERROR DETAILS: ';

/** A page modal's CANCEL (with that id) and SAVE (its form's submit button). */
export function modalButtons(cancelId) {
  return html`<div class="modal-buttons">
          <button type="button" id="${cancelId}" class="btn-outline">CANCEL</button>
          <button type="submit" class="btn-primary">SAVE</button>
        </div>`;
}

/** The add/edit modal and the delete confirmation, both hidden at first. */
export function registerDialogs({ ids, texts, fields }) {
  return html`<div id="${ids.overlay}" class="tessary-modal-overlay page-modal" hidden>
    <div class="tessary-modal-box register-box">
      <div id="${ids.title}" class="tessary-modal-title">${texts.addTitle}</div>
      <form id="${ids.form}">
        <input type="hidden" id="${ids.hiddenId}" value="">
        ${formFields(fields)}
        ${modalButtons(ids.cancel)}
      </form>
    </div>
  </div>
  <div id="${ids.confirm}" class="tessary-modal-overlay page-modal" hidden>
    <div class="tessary-modal-box">
      <div class="tessary-modal-title error">CONFIRM DELETE</div>
      <div class="tessary-modal-message">${texts.confirmText}</div>
      <div class="modal-buttons">
        <button type="button" id="${ids.cancelDelete}" class="btn-outline">CANCEL</button>
        <button type="button" id="${ids.confirmDelete}" class="btn-primary btn-danger">DELETE</button>
      </div>
    </div>
  </div>`;
}

function showOverlay(overlay, shown) {
  if (overlay) overlay.hidden = !shown;
}

/**
 * Wires the drawn modal and confirmation, and the rows' EDIT and DEL, to the register's list.
 * A failed write shows "ERROR DETAILS: " + JSON and leaves the modal or the confirmation open as
 * it was; SAVE and DELETE run one at a time (a double click writes once).
 * @param {object} config see app/register.js
 * @param {import('./router.js').PageContext} ctx
 * @param {ReturnType<import('./registerList.js').registerList>} list
 */
export function registerDialogsWiring(config, ctx, list) {
  const { ids, texts } = config;
  const form = byId(ids.form);
  const fieldsOf = () => config.fields.flat();
  let pendingDelete = null;

  const dialogs = {
    openModal(id) {
      form?.reset();
      const hidden = byId(ids.hiddenId);
      if (hidden) hidden.value = '';
      const row = id === undefined || id === null ? undefined : config.list.rows.find((r) => r.id === id);
      const title = byId(ids.title);
      if (row) {
        if (title) title.textContent = texts.editTitle;
        if (hidden) hidden.value = String(row.id);
        for (const field of fieldsOf()) {
          const element = byId(field.id);
          if (element && field.column) element.value = row[field.column] ?? '';
        }
      } else if (title) {
        title.textContent = texts.addTitle;
      }
      showOverlay(byId(ids.overlay), true);
      byId(fieldsOf()[0]?.id)?.focus();
    },

    closeModal() {
      showOverlay(byId(ids.overlay), false);
    },

    openDelete(id) {
      pendingDelete = id;
      showOverlay(byId(ids.confirm), true);
    },

    closeDelete() {
      pendingDelete = null;
      showOverlay(byId(ids.confirm), false);
    },
  };

  async function save() {
    const editedId = byId(ids.hiddenId)?.value ?? '';
    const typed = {};
    for (const field of fieldsOf()) typed[field.id] = byId(field.id)?.value ?? '';
    const checked = config.values(typed);
    if (checked.error) {
      await showMessage(checked.error, 'error');
      return;
    }
    let added;
    let edited = true;
    try {
      if (editedId !== '') edited = await config.queries.edit(ctx.schoolId, Number(editedId), checked.values);
      else added = await config.queries.add(ctx.schoolId, checked.values);
    } catch (error) {
      await showFailure(writeErrorPrefix, error);
      return;
    }
    dialogs.closeModal();
    if (!edited) {
      list.showDeleted(Number(editedId));
      await list.load();
      await showMessage(texts.gone, 'error');
      return;
    }
    // The written row shows at once; the list is then read again, so rows that another window or
    // a sync pull wrote meanwhile show too.
    if (editedId !== '') await list.showEdited(Number(editedId));
    else await list.showAdded(added?.lastInsertId);
    ctx.changed();
    await showMessage(editedId !== '' ? texts.updated : texts.added, 'success');
  }

  async function confirmDelete() {
    if (pendingDelete === null) return;
    try {
      await config.queries.remove(ctx.schoolId, pendingDelete);
    } catch (error) {
      await showFailure(writeErrorPrefix, error);
      return;
    }
    const deleted = pendingDelete;
    dialogs.closeDelete();
    list.showDeleted(deleted);
    ctx.changed();
    await showMessage(texts.deleted, 'success');
  }

  byId(ids.add)?.addEventListener('click', () => dialogs.openModal());
  byId(ids.cancel)?.addEventListener('click', () => dialogs.closeModal());
  byId(ids.cancelDelete)?.addEventListener('click', () => dialogs.closeDelete());
  const confirmButton = byId(ids.confirmDelete);
  confirmButton?.addEventListener('click', oneAtATime(confirmDelete, () => [confirmButton]));
  guardSubmit(form, save);
  rowActions(byId(ids.container), {
    [`edit-${config.rowKind}-btn`]: (id) => dialogs.openModal(id),
    [`delete-${config.rowKind}-btn`]: (id) => dialogs.openDelete(id),
  });
  return dialogs;
}
