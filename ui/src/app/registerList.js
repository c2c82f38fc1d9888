// The register's list: the rows read and drawn in a chunked table, the search and filters applied
// to them. After a save the saved row is put in at once, then every row is read again, so rows
// written meanwhile elsewhere (another window, a sync pull) show too.

import { drawChunkedTable } from './chunkedTable.js';
import { byId, html, setMarkup } from './dom.js';
import { showListNote, showLoadFailure } from './failure.js';
import { latestLoads } from './latestLoads.js';
import { sortedPlace } from './registerRules.js';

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

/**
 * The register's list on the drawn page; empties `config.list`. Its reads go through one list's
 * latest loads (app/latestLoads.js): drawn only while the page is the one shown and no later
 * read began, and its methods answer their callers in any case, so a save goes on to schedule
 * the sync and show its message.
 * @param {object} config see app/register.js
 * @param {import('./router.js').PageContext} ctx
 */
export function registerList(config, ctx) {
  const { ids, texts } = config;
  const container = byId(ids.container);
  const search = byId(ids.search);
  const filterSelects = config.filters.map((f) => byId(f.id));
  const loads = latestLoads(ctx);
  let table = null;
  config.list.rows = [];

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
    list.render();
  }

  /**
   * Reads every row (or takes `reading`, a read already started) through `shown` and draws them;
   * a failure shows in the container, the list keeping its rows.
   */
  async function drawRead(shown, reading) {
    let rows;
    try {
      rows = await shown(reading ?? config.queries.load(ctx.schoolId));
    } catch (error) {
      showLoadFailure(container, texts.loadError, error);
      return;
    }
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
    list.render();
  }

  /**
   * After a save: reads the stored row `id` and lets `place` put it into the table at once (an id
   * that is not a number, a row that cannot be read or a list without a table puts nothing), then
   * reads every row again. One load, so a later load drops both steps.
   */
  function patchThenReload(id, place) {
    return loads(async (shown) => {
      const row = await shown(readRow(id));
      if (row && table) {
        place(row);
        listChanged();
      }
      await drawRead(shown);
    });
  }

  const list = {
    /** Reads the rows (or takes `reading`, a read already started) and draws them. */
    async load(reading) {
      if (!container) return;
      await loads((shown) => drawRead(shown, reading));
    },

    async showEdited(id) {
      if (!container) return;
      const old = config.list.rows.find((r) => r.id === id);
      await patchThenReload(old ? id : NaN, (row) => {
        const samePlace = config.orderColumns.every((column) => row[column] === old[column]);
        if (samePlace) {
          table.replace(old, row);
        } else {
          table.remove(old);
          table.insert(sortedPlace(config.list.rows, row, config.orderColumns), row);
        }
      });
    },

    async showAdded(id) {
      if (!container) return;
      await patchThenReload(id, (row) => table.insert(sortedPlace(config.list.rows, row, config.orderColumns), row));
    },

    showDeleted(id) {
      // Called by DELETE (and by SAVE for a record gone) after its write, which may end after
      // the user moved on: the row leaves only a list still shown, and the caller's message follows.
      if (!table || !ctx.isCurrent()) return;
      const row = config.list.rows.find((r) => r.id === id);
      if (row) table.remove(row);
      listChanged();
    },

    render() {
      if (!table) return;
      table.filter(config.passes(search?.value ?? '', filterSelects.map((s) => s?.value ?? '')));
    },
  };

  search?.addEventListener('input', () => list.render());
  for (const select of filterSelects) select?.addEventListener('change', () => list.render());
  return list;
}
