// Long lists (thousands of rows) drawn once and then filtered in place.
//
// The rows are split into chunks of 500, each its own fixed-layout `student-table` inside a
// `list-chunk` div with `content-visibility: auto`, under one header table: only the chunks on
// screen are laid out, so 5,000 rows draw in milliseconds instead of seconds. Searching never
// redraws: `filter` hides and shows the row elements whose state changed, so a keystroke costs one
// pass over the row objects. Column widths come from `col` elements the page's CSS sizes.
//
//   const table = drawChunkedTable(container, { headers, rows, rowMarkup, emptyText });
//   table.filter((row) => row.class === '8');   // → how many rows are shown
//
// Clicks are the caller's: one delegated listener on the container (see register.js).

import { html } from './dom.js';

export const chunkSize = 500;
const fallbackRowHeight = 46;

function colgroup(count) {
  return html`<colgroup>${Array.from({ length: count }, () => html`<col>`)}</colgroup>`;
}

/**
 * Draws the rows into the container (replacing what it held) and answers the controller.
 * @param {Element} container
 * @param {object} options
 * @param {string[]} options.headers header cell texts
 * @param {object[]} options.rows in display order
 * @param {(row: object) => unknown} options.rowMarkup one `tr` (an `html` result) per row
 * @param {string} options.emptyText shown, as a dimmed centred paragraph, when no row passes
 * @returns {{ filter: (pass: (row: object) => boolean) => number, rows: object[] }}
 */
export function drawChunkedTable(container, { headers, rows, rowMarkup, emptyText }) {
  const chunks = [];
  for (let start = 0; start < rows.length; start += chunkSize) chunks.push(rows.slice(start, start + chunkSize));
  const cols = colgroup(headers.length);
  container.innerHTML = String(html`<table class="student-table list-head">${cols}<thead><tr>${headers.map((h) => html`<th>${h}</th>`)}</tr></thead></table>${chunks.map(
    (chunk) => html`<div class="list-chunk"><table class="student-table">${cols}<tbody>${chunk.map(rowMarkup)}</tbody></table></div>`,
  )}<p class="list-note" hidden>${emptyText}</p>`);

  const head = container.querySelector('.list-head');
  const empty = container.querySelector('.list-note');
  const chunkElements = [...container.querySelectorAll('.list-chunk')];
  const rowElements = [...container.querySelectorAll('.list-chunk tbody > tr')];
  const shown = new Array(rows.length).fill(true);
  const shownPerChunk = chunks.map((chunk) => chunk.length);
  const rowHeight = rowElements[0]?.getBoundingClientRect().height || fallbackRowHeight;

  const sizeChunk = (index) => {
    const element = chunkElements[index];
    element.hidden = shownPerChunk[index] === 0;
    // An off-screen chunk is not laid out; this estimate keeps the scroll bar near the truth.
    element.style.setProperty('contain-intrinsic-block-size', `${Math.ceil(shownPerChunk[index] * rowHeight)}px`);
  };
  chunkElements.forEach((_, index) => sizeChunk(index));

  const showCount = (count) => {
    head.hidden = count === 0;
    empty.hidden = count !== 0;
    return count;
  };

  return {
    rows,
    filter(pass) {
      let total = 0;
      for (let c = 0; c < chunks.length; c += 1) {
        let inChunk = 0;
        for (let i = c * chunkSize, end = i + chunks[c].length; i < end; i += 1) {
          const ok = Boolean(pass(rows[i]));
          if (ok !== shown[i]) {
            shown[i] = ok;
            rowElements[i].hidden = !ok;
          }
          if (ok) inChunk += 1;
        }
        if (inChunk !== shownPerChunk[c]) {
          shownPerChunk[c] = inChunk;
          sizeChunk(c);
        }
        total += inChunk;
      }
      return showCount(total);
    },
  };
}
