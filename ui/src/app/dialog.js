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
  const hasAction = actionLabel !== undefined && actionLabel !== null;
  const { actions, action, acknowledge } = modalButtons(hasAction ? String(actionLabel) : null, String(acknowledgeLabel ?? 'ACKNOWLEDGE'));
  const { overlay } = modalFrame({
    parts: [
      element('div', `tessary-modal-title ${shownKind}`, dialogTitle(shownKind, title)),
      element('div', 'tessary-modal-message', String(message ?? '')),
      actions,
    ],
  });
  return openModal(overlay, { action, acknowledge, outsideAnswer: false });
}

/**
 * The overlay and box of a modal, the box holding `parts` in order; extra classes follow the
 * base ones. Nothing is shown until the overlay is appended to the body.
 * @param {{overlayClass?: string, boxClass?: string, parts: Node[]}} options
 * @returns {{overlay: HTMLElement, box: HTMLElement}}
 */
export function modalFrame({ overlayClass = '', boxClass = '', parts }) {
  const overlay = element('div', `tessary-modal-overlay${overlayClass ? ` ${overlayClass}` : ''}`);
  const box = element('div', `tessary-modal-box${boxClass ? ` ${boxClass}` : ''}`);
  box.append(...parts);
  overlay.append(box);
  return { overlay, box };
}

/**
 * A modal's row of buttons: the action button (none when its label is null) above the
 * acknowledge button.
 * @param {string|null} actionLabel
 * @param {string} acknowledgeLabel
 */
export function modalButtons(actionLabel, acknowledgeLabel) {
  const actions = element('div', 'tessary-modal-actions');
  const action = actionLabel === null
    ? null
    : element('button', 'tessary-modal-btn tessary-modal-btn-action', actionLabel);
  const acknowledge = element('button', 'tessary-modal-btn tessary-modal-btn-ack', acknowledgeLabel);
  for (const button of [action, acknowledge]) {
    if (!button) continue;
    button.type = 'button';
    actions.append(button);
  }
  return { actions, action, acknowledge };
}

/**
 * Shows the overlay on the body and resolves once with the answer: true for the action button,
 * false for the acknowledge button, `outsideAnswer` for a click on the overlay outside the box
 * (such a click does nothing when it is undefined). The overlay is removed when answered. Focus
 * goes to the action button when there is one, else to the acknowledge button.
 * @param {HTMLElement} overlay
 * @param {{action: HTMLElement|null, acknowledge: HTMLElement, outsideAnswer?: boolean}} buttons
 * @returns {Promise<boolean>}
 */
export function openModal(overlay, { action, acknowledge, outsideAnswer }) {
  return new Promise((resolve) => {
    let settled = false;
    const close = (answer) => {
      if (settled) return;
      settled = true;
      overlay.remove();
      resolve(answer);
    };
    acknowledge.addEventListener('click', () => close(false));
    action?.addEventListener('click', () => close(true));
    overlay.addEventListener('click', (event) => {
      if (event.target === overlay && outsideAnswer !== undefined) close(outsideAnswer);
    });
    document.body.append(overlay);
    (action ?? acknowledge).focus();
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
