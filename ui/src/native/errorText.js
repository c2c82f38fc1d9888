// One wording for failures of any shape: native commands reject with their error text, the
// crypto, the script engine and the page with Error objects.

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
