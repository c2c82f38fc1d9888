// The operations desks (gate, library, canteen, transport, LMS) share one page pattern, built here
// once: the frame with its header buttons, one or two list containers, the page's dialogs, one
// guarded list load with its error block, tables and notes, row buttons and the write-failure
// message. Every text goes into markup through the `html` tag; every list is drawn as text.
//
//   const desk = operationsDesk({ page, caption, heading, line, buttons, lists, read, dialogs });
//   desk.load(ctx)                               → the route's data: the first read, still pending, so
//                                                  the lists show "Loading..." at once
//   desk.markup(modules)                         → the page's markup
//   const ops = desk.attach(ctx, data, { show }) wires CANCEL buttons, shows the first read when it
//                                                  arrives and answers the controller:
//     ops.reload()          reads again (the page's SELECTs, in order) and hands the results to
//                           show(results, containers); answers the results, or null when the page
//                           is gone or the read failed (the error then stands in the first list)
//     ops.open(overlayId) / ops.close(overlayId)
//     ops.onSubmit(formId, handler)   one submission at a time, SAVE disabled meanwhile
//     ops.onClick(buttonId, handler)  one run at a time
//     ops.rowButtons(containerId, { 'return-btn': (id) => … })
//     ops.failed(error)     "ERROR: " + the error as JSON, kind error
//     ops.refuse(text)      the text as an error message; a handler ends with `return ops.refuse(…)`
//     ops.saveAndClose(overlay, write)  runs a dialog's write: closes the dialog and answers true,
//                           or shows `failed` and answers false with the dialog still open
//
// Schema of a dialog: { overlay, title, width (px, default 440), form, cancel, submitLabel (default
// "SAVE"), rows: FieldSpec[][] }.

import { guardSubmit, oneAtATime } from './busy.js';
import { drawChunkedTable } from './chunkedTable.js';
import { showMessage } from './dialog.js';
import { byId, html, setMarkup } from './dom.js';
import { attemptWrite, showFailure, showListNote, showLoadFailure } from './failure.js';
import { fieldGroup } from './fields.js';
import { modulePageFrame } from './frame.js';
import { latestLoads } from './latestLoads.js';
import { pendingRead } from './pendingRead.js';
import { rowActions } from './rowActions.js';

export const writeFailurePrefix = 'ERROR: ';

// The desks' selects stand outside the input frame, in the filter selects' look.
const deskFieldLook = { bareSelect: true, selectClass: 'student-filter-select ops-select' };

function fieldRow(row) {
  const group = (field) => fieldGroup(field, deskFieldLook);
  return row.length === 1 ? group(row[0]) : html`<div class="ops-field-row">${row.map(group)}</div>`;
}

function dialogMarkup(dialog) {
  return html`<div id="${dialog.overlay}" class="tessary-modal-overlay page-modal" hidden>
    <div class="tessary-modal-box ops-box" data-width="${dialog.width ?? 440}">
      <div class="tessary-modal-title">${dialog.title}</div>
      <form id="${dialog.form}">
        ${dialog.rows.map(fieldRow)}
        <div class="modal-buttons">
          <button type="button" id="${dialog.cancel}" class="btn-outline">CANCEL</button>
          <button type="submit" class="btn-primary">${dialog.submitLabel ?? 'SAVE'}</button>
        </div>
      </form>
    </div>
  </div>`;
}

function listsMarkup(lists) {
  if (lists.length === 1) {
    const [list] = lists;
    return html`<div id="${list.id}" class="student-table-wrap ops-list${list.roomy ? ' ops-list-roomy' : ''}"><p class="list-note">Loading...</p></div>`;
  }
  return html`<div class="os-two-col ops-lists">${lists.map(
    (list) => html`<div><div class="label-caps ops-list-caption">${list.caption}</div><div id="${list.id}" class="student-table-wrap ops-list"><p class="list-note">Loading...</p></div></div>`,
  )}</div>`;
}

/**
 * A desk's page and its wiring.
 * @param {object} spec
 * @param {string} spec.page the module id, whose sidebar link is marked active
 * @param {string} spec.caption
 * @param {string} spec.heading
 * @param {string} spec.line
 * @param {Array<{id: string, label: string}>} spec.buttons the header buttons, the main one first
 * @param {Array<{id: string, caption?: string, roomy?: boolean}>} spec.lists one container, or two
 *   under captions; `roomy` gives the notes of a single list more room
 * @param {(ctx: import('./router.js').PageContext) => Promise<unknown[]>} spec.read the rows of
 *   the page, read in order; rejects with the first failure
 * @param {object[]} spec.dialogs
 */
export function operationsDesk(spec) {
  return {
    /**
     * The route's `load`: starts the first read and hands it on pending. A failure is shown by
     * attach, or dropped with the render when the user has moved on before the page was drawn.
     * @param {import('./router.js').PageContext} ctx
     */
    load(ctx) {
      return { lists: pendingRead(spec.read(ctx)) };
    },

    markup(modules) {
      return modulePageFrame(spec.page, modules, html`<div class="dash-header">
    <div><div class="label-caps">${spec.caption}</div><h2>${spec.heading}</h2><p>${spec.line}</p></div>
    <div class="ops-actions">${spec.buttons.map(
      (button, i) => html`<button type="button" id="${button.id}" class="${i === 0 ? 'btn-primary' : 'btn-outline'} ops-action">${button.label}</button>`,
    )}</div>
  </div>
  ${listsMarkup(spec.lists)}
  ${spec.dialogs.map(dialogMarkup)}`);
    },

    /**
     * @param {import('./router.js').PageContext} ctx
     * @param {{lists: Promise<unknown[]>}} data what `load` answered
     * @param {{show: (results: unknown[], containers: HTMLElement[]) => void}} page
     */
    attach(ctx, data, { show }) {
      const containers = spec.lists.map((list) => byId(list.id));
      const loads = latestLoads(ctx);

      // Each read is shown through the desk's latest loads (app/latestLoads.js); it answers its
      // caller in any case (its results, or null when it failed), so a save's own message still
      // follows it.
      const showWhenRead = async (reading) => {
        const results = reading.then((value) => value, () => null);
        await loads(async (shown) => {
          let read;
          try {
            read = await shown(reading);
          } catch (error) {
            showLoadFailure(containers[0], '', error);
            return;
          }
          show(read, containers);
        });
        return results;
      };

      for (const dialog of spec.dialogs) {
        byId(dialog.cancel)?.addEventListener('click', () => setShown(dialog.overlay, false));
      }
      void showWhenRead(data.lists);

      return {
        async reload() {
          if (!ctx.isCurrent()) return null;
          return showWhenRead(spec.read(ctx));
        },
        open: (overlay) => setShown(overlay, true),
        close: (overlay) => setShown(overlay, false),
        onSubmit: (formId, handler) => guardSubmit(byId(formId), handler),
        onClick(buttonId, handler) {
          const button = byId(buttonId);
          button?.addEventListener('click', oneAtATime(handler, () => [button]));
        },
        rowButtons: (containerId, actions) => rowActions(byId(containerId), actions),
        failed: (error) => showFailure(writeFailurePrefix, error),
        refuse: (text) => showMessage(text, 'error'),
        async saveAndClose(overlay, write) {
          if (!(await attemptWrite(writeFailurePrefix, write))) return false;
          setShown(overlay, false);
          return true;
        },
      };
    },
  };
}

function setShown(overlayId, shown) {
  const overlay = byId(overlayId);
  if (overlay) overlay.hidden = !shown;
}

/**
 * Draws rows into a desk's list container: the table under its header cells, or the dimmed note
 * when there is no row. Long lists are drawn in chunks as the user scrolls.
 * @param {HTMLElement} container
 * @param {{headers: string[], rows: object[], rowMarkup: (row: object) => unknown, emptyText: string}} list
 */
export function drawDeskList(container, { headers, rows, rowMarkup, emptyText }) {
  if (rows.length === 0) {
    showListNote(container, emptyText);
    return;
  }
  drawChunkedTable(container, { headers, rows, rowMarkup, emptyText });
}

/**
 * Refills a dialog's select with one option per row, keeping the chosen value when it is still
 * offered.
 * @param {string} selectId
 * @param {Array<{value: unknown, label: string}>} options
 */
export function fillSelect(selectId, options) {
  const select = byId(selectId);
  if (!select) return;
  const chosen = select.value;
  setMarkup(select, html`${options.map((o) => html`<option value="${o.value}">${o.label}</option>`)}`);
  if (options.some((o) => String(o.value) === chosen)) select.value = chosen;
}

/** The row button of a desk list (`btn-outline` and its own class, the record's id in `data-id`). */
export function rowButton(className, id, label, data = {}) {
  const extra = Object.entries(data).map(([key, value]) => html` data-${key}="${value}"`);
  return html`<td class="row-buttons"><button type="button" class="btn-outline ${className}" data-id="${id}"${extra}>${label}</button></td>`;
}

/** The value of the form field with the given id ("" when the page lacks it). */
export function fieldValue(id) {
  return byId(id)?.value ?? '';
}
