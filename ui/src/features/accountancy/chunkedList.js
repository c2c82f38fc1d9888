// Long tables (thousands of bills, ledger rows, reminders) drawn so the page stays quick: the
// header is one table, the rows follow in tables of a fixed number of rows, each in a block the
// browser skips laying out while it is off screen (content-visibility). The first block is drawn
// at once, so the list is visible and usable immediately; the others follow in later tasks, as
// many blocks a task as fit in `taskBudgetMs`: every frame drawn between two tasks costs work in
// proportion to the whole page (hit tests, pre-paint, the commit), so one block a task made the
// 50,000-bill list take three times as long once frames were cheap enough to come after each
// task. All tables share fixed column widths (a `colgroup` the list's own CSS sizes), so the
// columns line up.

import { colgroup } from '../../app/chunkedTable.js';
import { html, setMarkup } from '../../app/dom.js';

export const rowsPerChunk = 500;
// Short enough that a click or a key press waits no longer than this for its turn.
const taskBudgetMs = 50;

/** The drawing under way in each container, so a newer list stops an older one. */
const drawing = new WeakMap();

function chunkMarkup(listClass, count, rows, row) {
  return html`<div class="list-chunk"><table class="student-table list-table ${listClass}">${colgroup(count)}<tbody>${rows.map(row)}</tbody></table></div>`;
}

/**
 * Draws the rows into the container, replacing what it held: the header and the first chunk now,
 * the other chunks in later tasks. Rows given later to `append` follow the same way. A later
 * call on the same container (or `showInList`) stops an earlier drawing.
 * @template T
 * @param {HTMLElement} container
 * @param {{ listClass: string, heads: string[], rows: T[], row: (item: T) => unknown, chunkSize?: number }} list
 *   `row` answers one `<tr>` as an html`` result; `listClass` names the list for its column widths
 * @returns {{ append: (rows: T[]) => void, drawn: () => Promise<void> }} `drawn` settles once every
 *   row given so far is drawn, or the drawing was stopped
 */
export function drawList(container, { listClass, heads, rows, row, chunkSize = rowsPerChunk }) {
  const token = {};
  drawing.set(container, token);
  const pending = [];
  let waiting = [];
  let scheduled = false;
  const current = () => drawing.get(container) === token;
  const settle = () => {
    for (const done of waiting) done();
    waiting = [];
  };
  const step = () => {
    scheduled = false;
    if (!current() || pending.length === 0) {
      settle();
      return;
    }
    const start = performance.now();
    do {
      setMarkup(container, chunkMarkup(listClass, heads.length, pending.splice(0, chunkSize), row), 'beforeend');
    } while (pending.length > 0 && performance.now() - start < taskBudgetMs);
    scheduled = true;
    setTimeout(step, 0);
  };
  const append = (more) => {
    if (!current()) return;
    pending.push(...more);
    if (!scheduled) {
      scheduled = true;
      setTimeout(step, 0);
    }
  };

  const head = html`<table class="student-table list-table list-head ${listClass}">${colgroup(heads.length)}<thead><tr>${heads.map((h) => html`<th>${h}</th>`)}</tr></thead></table>`;
  setMarkup(container, html`${head}${chunkMarkup(listClass, heads.length, rows.slice(0, chunkSize), row)}`);
  append(rows.slice(chunkSize));
  return {
    append,
    drawn: () => (scheduled ? new Promise((done) => waiting.push(done)) : Promise.resolve()),
  };
}

/** Puts an `html` result (a message, an error) into the container, stopping any drawing under way there. */
export function showInList(container, markup) {
  drawing.delete(container);
  setMarkup(container, markup);
}
