// What both page entry points share: the request text, the answer envelope and the frozen entry
// point. At build time each entry script is wrapped together with this file in one function
// scope, so nothing here becomes a global of the page.
/* exported requestText, envelopeValue, defineEntryPoint */

// The message text {cmd, args}; throws the plain text failurePrefix + why when the arguments
// cannot be serialised (a cycle, a BigInt).
function requestText(cmd, args, failurePrefix) {
  try {
    return JSON.stringify({ cmd, args });
  } catch (error) {
    throw failurePrefix + String((error && error.message) || error);
  }
}

// The value of {ok: true, value}; throws the plain error text of {ok: false, error}, and
// noAnswerText for anything that is not an envelope.
function envelopeValue(answer, noAnswerText) {
  if (answer !== null && typeof answer === 'object') {
    if (answer.ok === true && 'value' in answer) return answer.value;
    if (answer.ok === false && typeof answer.error === 'string') throw answer.error;
  }
  throw noAnswerText;
}

// window.__TESSARY__ = { invoke }, frozen, so the page's own code cannot replace it.
function defineEntryPoint(invoke) {
  Object.defineProperty(window, '__TESSARY__', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
}
