// One load of an accountancy list drawn in its container, failure included, through the list's
// latest loads (app/latestLoads.js).
import { showMessage } from '../../app/dialog.js';
import { textOrJson } from '../../native/errorText.js';
import { showInList } from './chunkedList.js';
import { errorBlock } from './view.js';

/** "Fee types" for "fee types": a list's name at the start of a message. */
const capitalised = (what) => what[0].toUpperCase() + what.slice(1);

/**
 * Shows a failed read of the list named `what` ("fee types"): "Could not load fee types." in its
 * container and "Fee types error: " with the error as a message.
 */
export function showListFailure(container, what, error) {
  showInList(container, errorBlock(`Could not load ${what}.`));
  showMessage(`${capitalised(what)} error: ${textOrJson(error)}`, 'error');
}

/**
 * One load of the list named `what` drawn in `container`: `read()` answers the rows, drawn by
 * `draw(rows)`; a failure shows as `showListFailure` shows it. Both go through `load` (see
 * `latestLoads`), so neither lands on a list a later load replaced or a page the user left.
 * @param {ReturnType<import('../../app/latestLoads.js').latestLoads>} load
 * @param {HTMLElement} container
 * @param {string} what
 * @param {() => Promise<object[]>} read
 * @param {(rows: object[]) => void} draw
 */
export function loadList(load, container, what, read, draw) {
  return load(async (shown) => {
    try {
      draw(await shown(read()));
    } catch (error) {
      showListFailure(container, what, error);
    }
  });
}
