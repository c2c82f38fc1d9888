// Small pieces of markup the accountancy tabs share.
import { html } from '../../app/dom.js';
import { wholeRupees } from './money.js';

/** A failure shown in place of a list. */
export function errorBlock(text) {
  return html`<p class="acct-error-block">${text}</p>`;
}

/** A quiet centred line in place of an empty list. */
export function faint(text) {
  return html`<p class="acct-faint">${text}</p>`;
}

/** A fee line's checkbox text: its name and its price in whole rupees, kept on one line. */
export function feeLineLabel(name, amount) {
  return html`${name} — <span class="amount">Rs ${wholeRupees(amount)}</span>`;
}
