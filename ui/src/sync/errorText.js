// One wording for failures of any shape: native commands reject with their error text, the
// crypto and the script engine with Error objects.

/**
 * The failure as text: a text as it is, else its `message`, else its string form.
 * @param {unknown} error
 * @returns {string}
 */
export function errorText(error) {
  if (typeof error === 'string') return error;
  if (error && typeof error.message === 'string') return error.message;
  return String(error);
}
