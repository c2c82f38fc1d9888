// Markup and elements: the `html` tag every page builds its markup with, `setMarkup`, the one way
// markup goes into the page, and the small DOM helpers the pages share.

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

/** Markup that is already safe: only `html` makes one. */
class SafeHtml {
  /** @param {string} markup */
  constructor(markup) {
    this.markup = markup;
  }

  toString() {
    return this.markup;
  }
}

/** One interpolated value as markup: html results as they are, arrays joined, the rest escaped. */
function markupOf(value) {
  if (value instanceof SafeHtml) return value.markup;
  if (Array.isArray(value)) return value.map(markupOf).join('');
  return escapeHtml(value);
}

/**
 * The tag for page markup: html`<p class="x">${text}</p>`. Every interpolated value is escaped
 * (for element content and quoted attribute values alike) unless it is itself an `html` result
 * or an array of them; null, undefined and false give nothing, 0 gives "0". The literal parts
 * are the page's own markup and are kept as written. The result turns into its markup with
 * `String(result)`.
 * @param {TemplateStringsArray} strings
 * @param {...unknown} values
 * @returns {SafeHtml}
 */
export function html(strings, ...values) {
  let markup = strings[0];
  for (let i = 0; i < values.length; i += 1) markup += markupOf(values[i]) + strings[i + 1];
  return new SafeHtml(markup);
}

/** What a refused markup value is, for the error that names it. */
function kindOf(value) {
  if (value === null || value === undefined) return String(value);
  if (Array.isArray(value)) return 'an array (wrap it: html`${list}`)';
  return typeof value === 'object' ? 'an object' : `a ${typeof value}`;
}

/**
 * The value itself when it is an `html` result. Throws an Error naming what it is otherwise: a
 * plain string would go in unescaped, and an array turned into text puts a "," between its items.
 * @param {unknown} value
 * @returns {SafeHtml}
 */
export function requireHtml(value) {
  if (value instanceof SafeHtml) return value;
  throw new Error(`Markup must be an html\`\` result, not ${kindOf(value)}.`);
}

// Where setMarkup puts the markup: in place of the element's children (the default), in place of
// the element itself, or beside them as insertAdjacentHTML places it.
const adjacentPlaces = new Set(['beforebegin', 'afterbegin', 'beforeend', 'afterend']);

/**
 * Puts an `html` result into the page: in place of the element's children, or at `place`
 * ('element' replaces the element itself; 'beforebegin', 'afterbegin', 'beforeend' and 'afterend'
 * add it as insertAdjacentHTML does). Throws, writing nothing, when the markup is not an `html`
 * result (see requireHtml) or the place is unknown.
 * @param {Element} target
 * @param {SafeHtml} markup
 * @param {'children' | 'element' | 'beforebegin' | 'afterbegin' | 'beforeend' | 'afterend'} [place]
 */
export function setMarkup(target, markup, place = 'children') {
  const text = requireHtml(markup).markup;
  if (place === 'children') target.innerHTML = text;
  else if (place === 'element') target.outerHTML = text;
  else if (adjacentPlaces.has(place)) target.insertAdjacentHTML(place, text);
  else throw new Error(`Unknown place for markup: ${place}.`);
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

/**
 * A new element with the class and, when given, the text. The text is always set as text, never
 * as markup: dialogs carry database, user and update-site text.
 * @param {string} tag
 * @param {string} className
 * @param {string} [text]
 * @returns {HTMLElement}
 */
export function element(tag, className, text) {
  const node = document.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}
