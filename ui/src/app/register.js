// The list-with-modal register: one implementation behind the Students and Faculty pages, each a
// configuration of ids, texts, fields, columns and queries. Its list is in registerList.js, its
// modal and delete confirmation in registerDialogs.js; this file puts them together. Other list
// pages reuse its parts (the chunked table of chunkedTable.js, rowActions.js, the guards of
// busy.js, failure.js).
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
//                                                isCurrent() and when() (the router's guard),
//                                                changed() (schedules the sync after a successful
//                                                write).
//   register.load() → Promise                    reloads rows, rebuilds the filter options (back to
//                                                ALL) and shows the rows passing the search.
//   register.render()                            applies search and filters to the drawn rows; never
//                                                redraws them.
//   register.showEdited(id) → Promise            after an edit: reads that row alone and redraws it
//                                                in place at once, or moves it to its new place in
//                                                the list order (filter options back to ALL, as a
//                                                load), then loads every row again.
//   register.showAdded(id) → Promise             after an add: reads the new row alone and puts it
//                                                in its place in the list order at once (filter
//                                                options back to ALL), then loads every row again.
//   register.showDeleted(id)                     after a delete: the row leaves the list (filter
//                                                options back to ALL); nothing else is read.
//   register.openModal(id?) / closeModal()       add mode (no id) or edit mode filled from the list.
//   register.openDelete(id) / closeDelete()      the confirmation with its pending id.
//   registerRoute(config) → {load, template, attach}   a register page's route, the three above.
//   statusPill(status), orDash(value), genderOptions   shared cells and options.
//   registerIds(noun, deleteSuffix), registerTexts(noun, page)   the ids and texts a register
//                                                of that kind of record uses (see below).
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
//                 edited row is put where a load would list it, before the list's read again
//                 answers.
//
// A read that arrives when the page is no longer the one shown, or after a later read began, is
// dropped (app/latestLoads.js); the register's methods still answer their callers, so a save goes
// on to schedule the sync.
//
// Failures: a failed load shows texts.loadError + the error as JSON in the container (the list
// keeps its rows); a failed write shows "ERROR DETAILS: " + JSON and leaves the modal or the
// confirmation open as it was. An edit of a record deleted meanwhile (another window, another
// computer) changes nothing: the modal closes, the row leaves the list and texts.gone shows as an
// error. Every SAVE reads the list again, so rows written meanwhile elsewhere (another window, a
// sync pull) show; DELETE only takes its row off. SAVE and DELETE run one at a time (a double
// click writes once).

import { html } from './dom.js';
import { modulePageFrame } from './frame.js';
import { pendingRead } from './pendingRead.js';
import { registerDialogs, registerDialogsWiring, writeErrorPrefix } from './registerDialogs.js';
import { registerList } from './registerList.js';

export { writeErrorPrefix };

/** The gender select's options: "Select" (empty, stored as NULL), then the three values. */
export const genderOptions = Object.freeze([{ value: '', label: 'Select' }, ...['Male', 'Female', 'Other'].map((g) => ({ value: g, label: g }))]);

/** A cell's text: "—" for a missing or empty value. */
export const orDash = (value) => (value === null || value === undefined || value === '' ? '—' : value);

/** The row's status pill: the status value as its second class, the text in capitals. */
export function statusPill(status) {
  const text = String(status ?? '');
  return html`<span class="student-status-pill ${text}">${text.toUpperCase()}</span>`;
}

/**
 * The ids of a register of one kind of record (`noun`, as "student"), named after it; the delete
 * confirmation's three carry `deleteSuffix`.
 */
export function registerIds(noun, deleteSuffix = '') {
  const Noun = noun[0].toUpperCase() + noun.slice(1);
  return {
    add: `openAdd${Noun}`, search: `${noun}Search`, container: `${noun}ListContainer`,
    overlay: `${noun}ModalOverlay`, title: `${noun}ModalTitle`, form: `${noun}Form`, hiddenId: `${noun}Id`,
    cancel: `cancel${Noun}Modal`, confirm: `deleteConfirmOverlay${deleteSuffix}`,
    cancelDelete: `cancelDelete${deleteSuffix}`, confirmDelete: `confirmDelete${deleteSuffix}`,
  };
}

/**
 * The texts of a register of one kind of record (`noun`, as "student"), worded after it, with the
 * page's own header and search texts.
 * @param {string} noun
 * @param {{caption: string, heading: string, line: string, searchPlaceholder: string}} page
 */
export function registerTexts(noun, page) {
  const Noun = noun[0].toUpperCase() + noun.slice(1);
  const NOUN = noun.toUpperCase();
  return {
    ...page,
    addLabel: `+ ADD ${NOUN}`,
    loading: `Loading ${noun}s...`,
    empty: `No ${noun}s found. Click "+ ADD ${NOUN}" to create one.`,
    loadError: `Error loading ${noun}s: `,
    addTitle: `ADD ${NOUN}`,
    editTitle: `EDIT ${NOUN}`,
    confirmText: `Are you sure you want to delete this ${noun} record? This action cannot be undone.`,
    added: `${Noun} added successfully.`,
    updated: `${Noun} record updated successfully.`,
    deleted: `${Noun} record deleted successfully.`,
    gone: `This ${noun} record no longer exists (it was deleted elsewhere), so nothing was saved.`,
  };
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
  ${registerDialogs(config)}`);
}

/**
 * The route's `load`: starts the first read of the rows and hands it on pending. A failure is
 * shown by attach, or dropped with the render when the user has moved on before the page was drawn.
 * @param {object} config see the file comment
 * @param {import('./router.js').PageContext} ctx
 */
export function loadRegister(config, ctx) {
  return { rows: pendingRead(config.queries.load(ctx.schoolId)) };
}

/**
 * Wires the drawn register page and shows the first read `load` started.
 * @param {object} config see the file comment
 * @param {import('./router.js').PageContext} ctx
 * @param {{rows: Promise<object[]>}} data what `loadRegister` answered
 */
export function attachRegister(config, ctx, data) {
  const list = registerList(config, ctx);
  const register = { ...list, ...registerDialogsWiring(config, ctx, list) };
  void list.load(data.rows);
  return register;
}

/**
 * A register page's route (see router.js): `load` starts the first read, `template` draws the
 * page, `attach` wires it and shows that read.
 * @param {object} config see the file comment
 */
export function registerRoute(config) {
  return {
    load: (ctx) => loadRegister(config, ctx),
    template: (data, ctx) => registerPage(config, ctx.modules),
    attach: (root, data, ctx) => attachRegister(config, ctx, data),
  };
}
