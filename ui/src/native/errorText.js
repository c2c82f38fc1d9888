// The wordings of a failure of any shape: native commands reject with their error text, the
// crypto, the script engine and the page with Error objects. Every page and dialog takes its
// failure text from here.

/**
 * The failure as text: a text as it is, else its non-empty `message`, else its string form;
 * "" for null and undefined.
 * @param {unknown} error
 * @returns {string}
 */
export function errorText(error) {
  if (typeof error === 'string') return error;
  if (error === null || error === undefined) return '';
  if (typeof error.message === 'string' && error.message !== '') return error.message;
  return String(error);
}

/**
 * The failure as text for a message of its own: `errorText` without a leading "Error:" and the
 * blanks after it, which a rejection text may carry.
 * @param {unknown} error
 * @returns {string}
 */
export function messageText(error) {
  return errorText(error).replace(/^Error:\s*/, '');
}

/**
 * The failure as JSON text, as reads and writes report it. Statements reject with the database's
 * text, which shows quoted; an Error shows its message, never "{}". A value JSON cannot write
 * (cyclic, or undefined) shows in its string form.
 * @param {unknown} error
 * @returns {string}
 */
export function errorJson(error) {
  const value = error instanceof Error ? error.message : error;
  let json;
  try {
    json = JSON.stringify(value);
  } catch {
    json = undefined;
  }
  return json === undefined ? String(value) : json;
}

/**
 * The failure as text for a message that names it after a caption: a text or an Error's message
 * (even an empty one) as it is, anything else as `errorJson` shows it (null as "null").
 * @param {unknown} error
 * @returns {string}
 */
export function textOrJson(error) {
  const value = error instanceof Error ? error.message : error;
  return typeof value === 'string' ? value : errorJson(value);
}

/**
 * "ERROR: " and the failure as JSON text, as a failed write is reported.
 * @param {unknown} error
 * @returns {string}
 */
export function writeErrorText(error) {
  return `ERROR: ${errorJson(error)}`;
}
