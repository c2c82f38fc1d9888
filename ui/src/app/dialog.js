// The message dialog through which every page reports information, success and errors and asks
// yes/no questions, and the one text prompt. The dialog lives on the document body, outside the
// page root, so a route change never removes an open dialog. Dialogs do not queue: a later one
// lies over an earlier one.

import { element } from './dom.js';

const defaultTitles = new Map([
  ['info', 'SYSTEM_MESSAGE'],
  ['success', 'SYSTEM_MESSAGE // SUCCESS'],
  ['error', 'SYSTEM_MESSAGE // ERROR'],
]);

/** The kind to show: one of "info", "success", "error"; anything else shows as "info". */
function dialogKind(kind) {
  return defaultTitles.has(kind) ? kind : 'info';
}

function dialogTitle(kind, title) {
  const trimmed = typeof title === 'string' ? title.trim() : '';
  return trimmed !== '' ? trimmed : defaultTitles.get(kind);
}

/**
 * @typedef {object} MessageOptions
 * @property {string} [title] used when non-blank after trimming; else the kind's default title
 * @property {string} [acknowledgeLabel] default "ACKNOWLEDGE"
 * @property {string} [actionLabel] when given, an action button is shown above the acknowledge one
 */

/**
 * Shows a message over the page and resolves when it is closed: true only when the action button
 * was pressed; false for the acknowledge button or a click on the overlay outside the box. The
 * message keeps its line breaks and is shown as plain text. Focus goes to the action button when
 * there is one, else to the acknowledge button.
 * @param {string} message
 * @param {'info'|'success'|'error'} [kind]
 * @param {MessageOptions} [options]
 * @returns {Promise<boolean>}
 */
export function showMessage(message, kind = 'info', options = {}) {
  const shownKind = dialogKind(kind);
  const { title, acknowledgeLabel = 'ACKNOWLEDGE', actionLabel } = options ?? {};

  const overlay = element('div', 'tessary-modal-overlay');
  const box = element('div', 'tessary-modal-box');
  const actions = element('div', 'tessary-modal-actions');
  const hasAction = actionLabel !== undefined && actionLabel !== null;
  const actionButton = hasAction
    ? element('button', 'tessary-modal-btn tessary-modal-btn-action', String(actionLabel))
    : null;
  const ackButton = element('button', 'tessary-modal-btn tessary-modal-btn-ack', String(acknowledgeLabel ?? 'ACKNOWLEDGE'));
  for (const button of [actionButton, ackButton]) {
    if (!button) continue;
    button.type = 'button';
    actions.append(button);
  }
  box.append(
    element('div', `tessary-modal-title ${shownKind}`, dialogTitle(shownKind, title)),
    element('div', 'tessary-modal-message', String(message ?? '')),
    actions,
  );
  overlay.append(box);

  return new Promise((resolve) => {
    let settled = false;
    const close = (answer) => {
      if (settled) return;
      settled = true;
      overlay.remove();
      resolve(answer);
    };
    ackButton.addEventListener('click', () => close(false));
    actionButton?.addEventListener('click', () => close(true));
    overlay.addEventListener('click', (event) => {
      if (event.target === overlay) close(false);
    });
    document.body.append(overlay);
    (actionButton ?? ackButton).focus();
  });
}

/**
 * Asks a yes/no question: the message with the action button above the cancel button. Resolves
 * true only when the action button was pressed.
 * @param {string} message
 * @param {{actionLabel: string, cancelLabel: string, kind?: 'info'|'success'|'error'}} labels
 * @returns {Promise<boolean>}
 */
export async function confirmAction(message, { actionLabel, cancelLabel, kind = 'info' }) {
  return (await showMessage(message, kind, { acknowledgeLabel: cancelLabel, actionLabel })) === true;
}

/**
 * Asks for one line of text with the page's prompt (the desktop shell masks what is typed, so
 * it serves for passphrases). Answers the text, or null when the user cancelled or typed fewer
 * than `minLength` characters.
 * @param {string} message
 * @param {{minLength?: number}} [options]
 * @returns {string|null}
 */
export function askText(message, { minLength = 0 } = {}) {
  const answer = globalThis.prompt(message);
  return typeof answer === 'string' && answer.length >= minLength ? answer : null;
}
