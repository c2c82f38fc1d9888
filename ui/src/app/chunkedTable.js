// Long lists (thousands of rows) drawn in chunks, only as far as the user scrolls, filtered in
// place and changed a row at a time.
//
// The rows are split into chunks of 100. Each chunk is a `list-chunk` div; the first is drawn at
// once as its own fixed-layout `student-table` under one header table, and each further one is
// drawn when it comes near the visible part of the scrolling page (until then it is an empty div as
// tall as its rows would be). Neither engine then parses or lays out thousands of rows: WebKitGTK lays out every
// row of a long table even with `content-visibility`, which costs seconds at 5,000.
// Searching never redraws: `filter` shows and hides the drawn rows whose state changed and resizes
// the chunks not drawn yet, so a keystroke costs one pass over the row objects. An added, changed or
// deleted row changes its own chunk alone; chunks hold however many rows they have been given.
//
//   const table = drawChunkedTable(container, { headers, rows, rowMarkup, emptyText });
//   table.filter((row) => row.class === '8');   // → how many rows pass
//   table.replace(row, changedRow);              // one row redrawn in place, if drawn
//   table.insert(index, row);                    // a new row at that place in `rows`, shown
//   table.remove(row);                           // the row and its drawn `tr` gone
//
// Column widths come from `col` elements the page's CSS sizes. Clicks are the caller's: one
// delegated listener on the container (rowActions.js).

import { html, setMarkup } from './dom.js';

export const chunkSize = 100;
const estimatedRowHeight = 46;
// Chunks are drawn this far ahead of the visible part, so scrolling meets drawn rows.
const drawAhead = '1200px 0px';

// The observer of each container's last drawing, disconnected when the container is drawn again.
const observers = new WeakMap();

/** One `col` per column, for the widths the list's CSS gives. */
export function colgroup(count) {
  return html`<colgroup>${Array.from({ length: count }, () => html`<col>`)}</colgroup>`;
}

/** The nearest ancestor that scrolls vertically (the page's main column), or null for the viewport. */
function scrollingAncestor(element) {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return node;
  }
  return null;
}

/** The rows split into chunks of `chunkSize`; one empty chunk for no rows. */
function splitRows(rows) {
  const parts = [rows.slice(0, chunkSize)];
  for (let start = chunkSize; start < rows.length; start += chunkSize) parts.push(rows.slice(start, start + chunkSize));
  return parts;
}

/**
 * Draws the list into the container (replacing what it held) and answers its controller.
 * @param {Element} container
 * @param {object} options
 * @param {string[]} options.headers header cell texts
 * @param {object[]} options.rows in display order; the controller keeps this array in step with
 *   `insert`, `remove` and `replace`
 * @param {(row: object) => unknown} options.rowMarkup one `tr` (an `html` result) per row
 * @param {string} options.emptyText shown, as a dimmed centred paragraph, when no row passes
 * @returns {{ filter: (pass: (row: object) => boolean) => number, replace: (row: object, changed: object) => boolean,
 *   insert: (index: number, row: object) => void, remove: (row: object) => boolean, rows: object[] }}
 *   `replace` puts the changed row in the old one's place and redraws its `tr` when drawn, keeping it
 *   shown or hidden until the next `filter`; `insert` shows the new row until the next `filter`;
 *   `replace` and `remove` answer false when the row is not listed.
 */
export function drawChunkedTable(container, { headers, rows, rowMarkup, emptyText }) {
  observers.get(container)?.disconnect();
  observers.delete(container);
  const cols = colgroup(headers.length);
  // Each chunk: its rows (a run of `rows`), whether each passes the last filter, how many do, its
  // element, and its `tr`s once drawn.
  const chunks = splitRows(rows).map((part) => ({ rows: part, shown: part.map(() => true), shownCount: part.length, trs: null }));
  setMarkup(container, html`<table class="student-table list-head">${cols}<thead><tr>${headers.map((h) => html`<th>${h}</th>`)}</tr></thead></table>${chunks.map(
    (_, c) => html`<div class="list-chunk" data-chunk="${c}"></div>`,
  )}<p class="list-note" hidden>${emptyText}</p>`);

  const head = container.querySelector('.list-head');
  const empty = container.querySelector('.list-note');
  container.querySelectorAll('.list-chunk').forEach((element, c) => {
    chunks[c].element = element;
  });
  let rowHeight = estimatedRowHeight;
  let observer = null;

  const sizeUndrawn = (chunk) => {
    chunk.element.style.setProperty('height', `${Math.ceil(chunk.shownCount * rowHeight)}px`);
  };

  const trOf = (row) => {
    const holder = document.createElement('tbody');
    setMarkup(holder, rowMarkup(row));
    return holder.firstElementChild;
  };

  const draw = (chunk) => {
    if (chunk.trs) return;
    const { element } = chunk;
    setMarkup(element, html`<table class="student-table">${cols}<tbody>${chunk.rows.map(rowMarkup)}</tbody></table>`);
    element.style.removeProperty('height');
    const trs = [...element.querySelectorAll('tbody > tr')];
    trs.forEach((tr, i) => {
      if (!chunk.shown[i]) tr.hidden = true;
    });
    chunk.trs = trs;
    observer?.unobserve(element);
    if (chunk === chunks[0]) {
      const measured = trs.find((tr) => !tr.hidden)?.getBoundingClientRect().height;
      if (measured > 0) rowHeight = measured;
    }
  };

  /** The chunk holding row `index` of `rows` and the row's place in it; an index past the end falls in the last chunk. */
  const locate = (index) => {
    let at = index;
    for (const chunk of chunks) {
      if (at < chunk.rows.length) return { chunk, at };
      at -= chunk.rows.length;
    }
    const last = chunks.at(-1);
    return { chunk: last, at: last.rows.length };
  };

  const showTotals = () => {
    const total = chunks.reduce((sum, chunk) => sum + chunk.shownCount, 0);
    head.hidden = total === 0;
    empty.hidden = total !== 0;
    return total;
  };

  /** After a chunk's shown count changed: hides an empty chunk and resizes one not drawn yet. */
  const chunkChanged = (chunk) => {
    chunk.element.hidden = chunk.shownCount === 0;
    if (!chunk.trs) sizeUndrawn(chunk);
  };

  draw(chunks[0]);
  for (const chunk of chunks.slice(1)) sizeUndrawn(chunk);
  if (chunks.length > 1 && typeof IntersectionObserver === 'function') {
    const byElement = new Map(chunks.map((chunk) => [chunk.element, chunk]));
    observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) if (entry.isIntersecting) draw(byElement.get(entry.target));
      },
      { root: scrollingAncestor(container), rootMargin: drawAhead },
    );
    for (const chunk of chunks.slice(1)) observer.observe(chunk.element);
    observers.set(container, observer);
  } else {
    for (const chunk of chunks) draw(chunk);
  }
  showTotals();

  return {
    rows,
    replace(row, changed) {
      const index = rows.indexOf(row);
      if (index < 0) return false;
      rows[index] = changed;
      const { chunk, at } = locate(index);
      chunk.rows[at] = changed;
      if (!chunk.trs) return true;
      const tr = trOf(changed);
      tr.hidden = chunk.trs[at].hidden;
      chunk.trs[at].replaceWith(tr);
      chunk.trs[at] = tr;
      return true;
    },
    insert(index, row) {
      const place = Math.max(0, Math.min(index, rows.length));
      const { chunk, at } = locate(place);
      rows.splice(place, 0, row);
      chunk.rows.splice(at, 0, row);
      chunk.shown.splice(at, 0, true);
      chunk.shownCount += 1;
      if (chunk.trs) {
        const tr = trOf(row);
        const next = chunk.trs[at];
        if (next) next.before(tr);
        else chunk.element.querySelector('tbody').append(tr);
        chunk.trs.splice(at, 0, tr);
      }
      chunkChanged(chunk);
      showTotals();
    },
    remove(row) {
      const index = rows.indexOf(row);
      if (index < 0) return false;
      const { chunk, at } = locate(index);
      rows.splice(index, 1);
      chunk.rows.splice(at, 1);
      const [wasShown] = chunk.shown.splice(at, 1);
      if (wasShown) chunk.shownCount -= 1;
      if (chunk.trs) chunk.trs.splice(at, 1)[0].remove();
      chunkChanged(chunk);
      showTotals();
      return true;
    },
    filter(pass) {
      for (const chunk of chunks) {
        let inChunk = 0;
        chunk.rows.forEach((row, i) => {
          const ok = Boolean(pass(row));
          if (ok !== chunk.shown[i]) {
            chunk.shown[i] = ok;
            if (chunk.trs) chunk.trs[i].hidden = !ok;
          }
          if (ok) inChunk += 1;
        });
        if (inChunk !== chunk.shownCount) {
          chunk.shownCount = inChunk;
          chunkChanged(chunk);
        }
      }
      return showTotals();
    },
  };
}
