// Long lists (thousands of rows) drawn in chunks, only as far as the user scrolls, and filtered
// in place.
//
// The rows are split into chunks of 100. Each chunk is a `list-chunk` div; the first is drawn at
// once as its own fixed-layout `student-table` under one header table, and each further one is
// drawn when it comes near the visible part of the scrolling page (until then it is an empty div
// as tall as its rows would be). Neither engine then parses or lays out thousands of rows: WebKitGTK
// lays out every row of a long table even with `content-visibility`, which costs seconds at 5,000.
// Searching never redraws: `filter` shows and hides the drawn rows whose state changed and resizes
// the chunks not drawn yet, so a keystroke costs one pass over the row objects.
//
//   const table = drawChunkedTable(container, { headers, rows, rowMarkup, emptyText });
//   table.filter((row) => row.class === '8');   // → how many rows pass
//   table.replace(row, changedRow);              // one row redrawn in place, if drawn
//
// Column widths come from `col` elements the page's CSS sizes. Clicks are the caller's: one
// delegated listener on the container (rowActions.js).

import { html } from './dom.js';

export const chunkSize = 100;
const estimatedRowHeight = 46;
// Chunks are drawn this far ahead of the visible part, so scrolling meets drawn rows.
const drawAhead = '1200px 0px';

// The observer of each container's last drawing, disconnected when the container is drawn again.
const observers = new WeakMap();

function colgroup(count) {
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

/**
 * Draws the list into the container (replacing what it held) and answers its controller.
 * @param {Element} container
 * @param {object} options
 * @param {string[]} options.headers header cell texts
 * @param {object[]} options.rows in display order
 * @param {(row: object) => unknown} options.rowMarkup one `tr` (an `html` result) per row
 * @param {string} options.emptyText shown, as a dimmed centred paragraph, when no row passes
 * @returns {{ filter: (pass: (row: object) => boolean) => number, replace: (row: object, changed: object) => boolean, rows: object[] }}
 *   `replace` puts the changed row in the old one's place (in `rows` too) and redraws its `tr` when
 *   drawn, keeping it shown or hidden until the next `filter`; false when the old row is not listed.
 */
export function drawChunkedTable(container, { headers, rows, rowMarkup, emptyText }) {
  observers.get(container)?.disconnect();
  observers.delete(container);
  const chunkCount = Math.ceil(rows.length / chunkSize);
  const cols = colgroup(headers.length);
  container.innerHTML = String(html`<table class="student-table list-head">${cols}<thead><tr>${headers.map((h) => html`<th>${h}</th>`)}</tr></thead></table>${Array.from(
    { length: chunkCount },
    (_, c) => html`<div class="list-chunk" data-chunk="${c}"></div>`,
  )}<p class="list-note" hidden>${emptyText}</p>`);

  const head = container.querySelector('.list-head');
  const empty = container.querySelector('.list-note');
  const chunkElements = [...container.querySelectorAll('.list-chunk')];
  const drawnRows = new Array(chunkCount).fill(null); // the chunk's tr elements once drawn
  const shown = new Array(rows.length).fill(true);
  const shownPerChunk = Array.from({ length: chunkCount }, (_, c) => Math.min(chunkSize, rows.length - c * chunkSize));
  let rowHeight = estimatedRowHeight;
  let observer = null;

  const sizeUndrawn = (c) => {
    chunkElements[c].style.setProperty('height', `${Math.ceil(shownPerChunk[c] * rowHeight)}px`);
  };

  const draw = (c) => {
    if (drawnRows[c]) return;
    const start = c * chunkSize;
    const element = chunkElements[c];
    element.innerHTML = String(html`<table class="student-table">${cols}<tbody>${rows.slice(start, start + chunkSize).map(rowMarkup)}</tbody></table>`);
    element.style.removeProperty('height');
    const trs = [...element.querySelectorAll('tbody > tr')];
    trs.forEach((tr, i) => {
      if (!shown[start + i]) tr.hidden = true;
    });
    drawnRows[c] = trs;
    observer?.unobserve(element);
    if (c === 0 && trs.length > 0) {
      const measured = trs.find((tr) => !tr.hidden)?.getBoundingClientRect().height;
      if (measured > 0) rowHeight = measured;
    }
  };

  if (chunkCount > 0) draw(0);
  for (let c = 1; c < chunkCount; c += 1) sizeUndrawn(c);
  if (chunkCount > 1 && typeof IntersectionObserver === 'function') {
    observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) if (entry.isIntersecting) draw(Number(entry.target.dataset.chunk));
      },
      { root: scrollingAncestor(container), rootMargin: drawAhead },
    );
    for (let c = 1; c < chunkCount; c += 1) observer.observe(chunkElements[c]);
    observers.set(container, observer);
  } else {
    for (let c = 1; c < chunkCount; c += 1) draw(c);
  }

  return {
    rows,
    replace(row, changed) {
      const index = rows.indexOf(row);
      if (index < 0) return false;
      rows[index] = changed;
      const trs = drawnRows[Math.floor(index / chunkSize)];
      if (!trs) return true;
      const old = trs[index % chunkSize];
      const holder = document.createElement('tbody');
      holder.innerHTML = String(rowMarkup(changed));
      const tr = holder.firstElementChild;
      tr.hidden = old.hidden;
      old.replaceWith(tr);
      trs[index % chunkSize] = tr;
      return true;
    },
    filter(pass) {
      let total = 0;
      for (let c = 0; c < chunkCount; c += 1) {
        const start = c * chunkSize;
        const end = Math.min(start + chunkSize, rows.length);
        const trs = drawnRows[c];
        let inChunk = 0;
        for (let i = start; i < end; i += 1) {
          const ok = Boolean(pass(rows[i]));
          if (ok !== shown[i]) {
            shown[i] = ok;
            if (trs) trs[i - start].hidden = !ok;
          }
          if (ok) inChunk += 1;
        }
        if (inChunk !== shownPerChunk[c]) {
          shownPerChunk[c] = inChunk;
          chunkElements[c].hidden = inChunk === 0;
          if (!trs) sizeUndrawn(c);
        }
        total += inChunk;
      }
      head.hidden = total === 0;
      empty.hidden = total !== 0;
      return total;
    },
  };
}
