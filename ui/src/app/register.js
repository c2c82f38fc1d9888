// The list-with-modal register: one implementation behind the Students and Faculty pages, each a
// configuration of ids, texts, fields, columns and queries. Other list pages reuse its parts
// (the chunked table of chunkedTable.js, rowActions.js, the guards of busy.js,
// failure.js).
//
// API
//   registerPage(config, modules) → html        the page: sidebar, header with the add button,
//                                                toolbar (search, filters), list container showing
//                                                config.texts.loading, the add/edit modal and the
//                                                delete confirmation, all hidden at first.
//   loadRegister(config, ctx) → data             the route's data: the first read of the rows,
//                                                still pending, so the list shows texts.loading at
//                                                once.
//   attachRegister(config, ctx, data) → register wires the drawn page, empties config.list and
//                                                shows the first read when it arrives (not
//                                                awaited). ctx is the route context: schoolId,
//                                                isCurrent(), changed() (schedules the sync after a
//                                                successful write).
//   register.load() → Promise                    reloads rows, rebuilds the filter options (back to
//                                                ALL) and shows the rows passing the search.
//   register.render()                            applies search and filters to the drawn rows; never
//                                                redraws them.
//   register.showEdited(id) → Promise            after an edit: reads that row alone and redraws it
//                                                in place, or moves it to its new place in the list
//                                                order (filter options back to ALL, as a load); a
//                                                full load when it cannot be read.
//   register.showAdded(id) → Promise             after an add: reads the new row alone and puts it
//                                                in its place in the list order (filter options back
//                                                to ALL); a full load when it cannot be read.
//   register.showDeleted(id)                     after a delete: the row leaves the list (filter
//                                                options back to ALL); nothing else is read.
//   register.openModal(id?) / closeModal()       add mode (no id) or edit mode filled from the list.
//   register.openDelete(id) / closeDelete()      the confirmation with its pending id.
//   statusPill(status), orDash(value), genderOptions   shared cells and options.
//
// Configuration (every text is the page's own, used as given):
//   page          sidebar page id
//   list          { rows: object[] } the module-local holder of the last load (state.js)
//   ids           { add, search, container, overlay, title, form, hiddenId, cancel,
//                   confirm, cancelDelete, confirmDelete }
//   texts         { caption, heading, line, addLabel, searchPlaceholder, loading, empty,
//                   loadError, addTitle, editTitle, confirmText, added, updated, deleted,
//                   gone (the edited record no longer exists, so nothing was saved) }
//   filters       [{ id, allLabel, options(rows) → [{value, label}] }]
//   passes(search, filterValues) → (row) → boolean
//   fields        FieldSpec[][] form rows; each field's `column` fills it in edit mode
//   values(form)  form values by field id → {values} | {error: refusal text}
//   headers       header cell texts; the Actions column is the last
//   rowKind       'student' → data-student-id, edit-student-btn, delete-student-btn
//   cells(row)    the cells before the actions, each text or an html result
//   queries       { load(schoolId), one(schoolId, id) → row or null, add(schoolId, values),
//                   edit(schoolId, id, values) → whether a row changed, remove(schoolId, id) };
//                   every statement carries the school id.
//   orderColumns  the columns of the load's ORDER BY (ascending, BINARY collation): an added or
//                 edited row is put where a load would list it, so the list is not read again.
//
// A read that arrives when the page is no longer the one shown (ctx.isCurrent) is dropped; the
// register's methods still answer their callers, so a save goes on to schedule the sync.
//
// Failures: a failed load shows texts.loadError + the error as JSON in the container (the list
// keeps its rows); a failed write shows "ERROR DETAILS: " + JSON and leaves the modal or the
// confirmation open as it was. An edit of a record deleted meanwhile (another window, another
// computer) changes nothing: the modal closes, the row leaves the list and texts.gone shows as an
// error. SAVE and DELETE run one at a time (a double click writes once).

import { guardSubmit, oneAtATime } from './busy.js';
import { drawChunkedTable } from './chunkedTable.js';
import { showMessage } from './dialog.js';
import { byId, html, setMarkup } from './dom.js';
import { showFailure, showListNote, showLoadFailure } from './failure.js';
import { formFields } from './fields.js';
import { sortedPlace } from './registerRules.js';
import { rowActions } from './rowActions.js';
import { modulePageFrame } from './frame.js';

export const writeErrorPrefix = 'ERROR DETAILS: ';

/** The gender select's options: "Select" (empty, stored as NULL), then the three values. */
export const genderOptions = Object.freeze([{ value: '', label: 'Select' }, ...['Male', 'Female', 'Other'].map((g) => ({ value: g, label: g }))]);

/** A cell's text: "—" for a missing or empty value. */
export const orDash = (value) => (value === null || value === undefined || value === '' ? '—' : value);

/** The row's status pill: the status value as its second class, the text in capitals. */
export function statusPill(status) {
  const text = String(status ?? '');
  return html`<span class="student-status-pill ${text}">${text.toUpperCase()}</span>`;
}

/** The register page's markup for the user's module list. */
export function registerPage(config, modules) {
  const { ids, texts } = config;
  return modulePageFrame(config.page, modules, html`<div class="dash-header">
    <div><div class="label-caps">${texts.caption}</div><h2>${texts.heading}</h2><p>${texts.line}</p></div>
    <button type="button" id="${ids.add}" class="btn-primary header-action">${texts.addLabel}</button>
  </div>
  <div class="student-toolbar">
    <div class="student-search-wrap field-input-wrap"><input type="text" id="${ids.search}" placeholder="${texts.searchPlaceholder}" autocomplete="off"></div>
    ${config.filters.map((f) => html`<select id="${f.id}" class="student-filter-select"><option value="">${f.allLabel}</option></select>`)}
  </div>
  <div id="${ids.container}" class="student-table-wrap register-list"><p class="list-note">${texts.loading}</p></div>
  <div id="${ids.overlay}" class="tessary-modal-overlay page-modal" hidden>
    <div class="tessary-modal-box register-box">
      <div id="${ids.title}" class="tessary-modal-title">${texts.addTitle}</div>
      <form id="${ids.form}">
        <input type="hidden" id="${ids.hiddenId}" value="">
        ${formFields(config.fields)}
        <div class="modal-buttons">
          <button type="button" id="${ids.cancel}" class="btn-outline">CANCEL</button>
          <button type="submit" class="btn-primary">SAVE</button>
        </div>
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
  </div>`);
}

/** One table row: the configured cells, then EDIT and DEL carrying the row's id. */
function rowMarkup(config, row) {
  const kind = config.rowKind;
  return html`<tr data-${kind}-id="${row.id}">${config.cells(row).map((cell) => html`<td>${cell}</td>`)}<td class="student-actions"><button type="button" class="edit-${kind}-btn" data-id="${row.id}">EDIT</button><button type="button" class="delete-${kind}-btn" data-id="${row.id}">DEL</button></td></tr>`;
}

function fillSelect(select, allLabel, options) {
  if (!select) return;
  setMarkup(select, html`<option value="">${allLabel}</option>${options.map((o) => html`<option value="${o.value}">${o.label}</option>`)}`);
  select.value = '';
}

function showOverlay(overlay, shown) {
  if (overlay) overlay.hidden = !shown;
}

/**
 * The route's `load`: starts the first read of the rows and hands it on pending. A failure is
 * shown by attach, or dropped with the render when the user has moved on before the page was drawn.
 * @param {object} config see the file comment
 * @param {import('./router.js').PageContext} ctx
 */
export function loadRegister(config, ctx) {
  const rows = config.queries.load(ctx.schoolId);
  rows.catch(() => {});
  return { rows };
}

/**
 * Wires the drawn register page and shows the first read `load` started.
 * @param {object} config see the file comment
 * @param {import('./router.js').PageContext} ctx
 * @param {{rows: Promise<object[]>}} data what `loadRegister` answered
 */
export function attachRegister(config, ctx, data) {
  const { ids, texts } = config;
  const container = byId(ids.container);
  const form = byId(ids.form);
  const search = byId(ids.search);
  const filterSelects = config.filters.map((f) => byId(f.id));
  let table = null;
  let pendingDelete = null;
  config.list.rows = [];

  const fieldsOf = () => config.fields.flat();

  /** The stored row with that id, or null when it cannot be read (or the list has no table to show it in). */
  async function readRow(id) {
    if (!table || !config.queries.one || !config.orderColumns || !Number.isFinite(id)) return null;
    try {
      return await config.queries.one(ctx.schoolId, id);
    } catch {
      return null;
    }
  }

  /** After a row of the list changed: filter options rebuilt (back to ALL, as a load) and the search applied. */
  function listChanged() {
    config.filters.forEach((f, i) => fillSelect(filterSelects[i], f.allLabel, f.options(config.list.rows)));
    register.render();
  }

  const register = {
    async load(reading) {
      if (!container || !ctx.isCurrent()) return;
      let rows;
      try {
        rows = await (reading ?? config.queries.load(ctx.schoolId));
      } catch (error) {
        if (ctx.isCurrent()) showLoadFailure(container, texts.loadError, error);
        return;
      }
      if (!ctx.isCurrent()) return;
      config.list.rows = rows;
      config.filters.forEach((f, i) => fillSelect(filterSelects[i], f.allLabel, f.options(rows)));
      if (rows.length === 0) {
        table = null;
        showListNote(container, texts.empty);
        return;
      }
      table = drawChunkedTable(container, {
        headers: config.headers,
        rows,
        rowMarkup: (row) => rowMarkup(config, row),
        emptyText: texts.empty,
      });
      register.render();
    },

    async showEdited(id) {
      const old = config.list.rows.find((r) => r.id === id);
      const row = old ? await readRow(id) : null;
      if (!container || !ctx.isCurrent()) return;
      if (!row || !table) {
        await register.load();
        return;
      }
      const samePlace = config.orderColumns.every((column) => row[column] === old[column]);
      if (samePlace) {
        table.replace(old, row);
      } else {
        table.remove(old);
        table.insert(sortedPlace(config.list.rows, row, config.orderColumns), row);
      }
      listChanged();
    },

    async showAdded(id) {
      const row = await readRow(id);
      if (!container || !ctx.isCurrent()) return;
      if (!row || !table) {
        await register.load();
        return;
      }
      table.insert(sortedPlace(config.list.rows, row, config.orderColumns), row);
      listChanged();
    },

    showDeleted(id) {
      if (!table || !ctx.isCurrent()) return;
      const row = config.list.rows.find((r) => r.id === id);
      if (row) table.remove(row);
      listChanged();
    },

    render() {
      if (!table || !ctx.isCurrent()) return;
      table.filter(config.passes(search?.value ?? '', filterSelects.map((s) => s?.value ?? '')));
    },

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
    register.closeModal();
    if (!edited) {
      register.showDeleted(Number(editedId));
      await showMessage(texts.gone, 'error');
      return;
    }
    // The written row alone is read and drawn: reading and drawing every row again costs a
    // visible pause at 5,000.
    if (editedId !== '') await register.showEdited(Number(editedId));
    else await register.showAdded(added?.lastInsertId);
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
    register.closeDelete();
    register.showDeleted(deleted);
    ctx.changed();
    await showMessage(texts.deleted, 'success');
  }

  byId(ids.add)?.addEventListener('click', () => register.openModal());
  byId(ids.cancel)?.addEventListener('click', () => register.closeModal());
  search?.addEventListener('input', () => register.render());
  for (const select of filterSelects) select?.addEventListener('change', () => register.render());
  byId(ids.cancelDelete)?.addEventListener('click', () => register.closeDelete());
  const confirmButton = byId(ids.confirmDelete);
  confirmButton?.addEventListener('click', oneAtATime(confirmDelete, () => [confirmButton]));
  guardSubmit(form, save);
  rowActions(container, {
    [`edit-${config.rowKind}-btn`]: (id) => register.openModal(id),
    [`delete-${config.rowKind}-btn`]: (id) => register.openDelete(id),
  });

  void register.load(data.rows);
  return register;
}
