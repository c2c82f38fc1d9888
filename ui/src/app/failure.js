// How pages report a failed read or write: the error as JSON text after a fixed prefix, in the
// message dialog (writes) or in the list's place (loads). An Error shows its message, never "{}".

import { errorJson } from '../native/errorText.js';
import { showMessage } from './dialog.js';

/**
 * Shows "<prefix><error as JSON>" in the message dialog, kind "error"; resolves when it is closed.
 * @param {string} prefix e.g. "ERROR: " or "ERROR DETAILS: "
 * @param {unknown} error
 */
export function showFailure(prefix, error) {
  return showMessage(`${prefix}${errorJson(error)}`, 'error');
}

/**
 * Runs a write and answers true when it went through. When it rejects, shows
 * "<prefix><error as JSON>" as `showFailure` does and answers false once that message is closed.
 * @param {string} prefix
 * @param {() => Promise<unknown>} write
 * @returns {Promise<boolean>}
 */
export async function attemptWrite(prefix, write) {
  try {
    await write();
  } catch (error) {
    await showFailure(prefix, error);
    return false;
  }
  return true;
}

/**
 * Puts "<prefix><error as JSON>" into the container as one centred paragraph in the error colour,
 * as text (database errors may hold markup).
 * @param {Element|null} container
 * @param {string} prefix
 * @param {unknown} error
 */
export function showLoadFailure(container, prefix, error) {
  if (!container) return;
  const paragraph = document.createElement('p');
  paragraph.className = 'list-failure';
  paragraph.textContent = `${prefix}${errorJson(error)}`;
  container.replaceChildren(paragraph);
}

/** Puts one centred, dimmed paragraph of text into the container (empty lists, loading notes). */
export function showListNote(container, text) {
  if (!container) return;
  const paragraph = document.createElement('p');
  paragraph.className = 'list-note';
  paragraph.textContent = text;
  container.replaceChildren(paragraph);
}
