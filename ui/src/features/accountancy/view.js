// Small pieces of markup the accountancy tabs share.
import { html } from '../../app/dom.js';

/** A failure shown in place of a list. */
export function errorBlock(text) {
  return html`<p class="acct-error-block">${text}</p>`;
}

/** A quiet centred line in place of an empty list. */
export function faint(text) {
  return html`<p class="acct-faint">${text}</p>`;
}
