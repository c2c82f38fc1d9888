// Helpers for putting text into markup.

const htmlEscapes = [
  [/&/g, '&amp;'], // first, so the entities added below are not escaped again
  [/</g, '&lt;'],
  [/>/g, '&gt;'],
  [/"/g, '&quot;'],
  [/'/g, '&#39;'],
];

/**
 * The value as text safe for element content and quoted attribute values.
 * null, undefined, false, NaN and "" give ""; every other value (a numeric 0 included, which must
 * survive as "0" so a stock or a fee of zero is not blanked) is turned into text and escaped.
 */
export function escapeHtml(value) {
  if (value === null || value === undefined || value === false) return '';
  if (typeof value === 'number' && Number.isNaN(value)) return '';
  let text = String(value);
  for (const [pattern, entity] of htmlEscapes) text = text.replace(pattern, entity);
  return text;
}

/** The element with the given id on the current page, or null. */
export function byId(id) {
  return document.getElementById(id);
}

/**
 * Adds an event handler to the element with the given id. A page that lacks the element is not an
 * error: nothing is wired and null comes back.
 * @returns {HTMLElement | null} the element wired
 */
export function on(id, eventName, handler) {
  const element = byId(id);
  element?.addEventListener(eventName, handler);
  return element;
}
