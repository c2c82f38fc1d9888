// The desktop window's entry point, injected by the shell at document start: invoke() posts the
// request as a WebKit script message and settles with the envelope of the reply.
/* global requestText, envelopeValue, defineEntryPoint */
(() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.tessary;
  if (!handler) return;
  // Its own reference, so later changes to window.webkit cannot redirect the calls.
  const post = handler.postMessage.bind(handler);

  // The envelope from its JSON text; anything else (no answer, text that is not JSON) is no
  // envelope.
  function parsedAnswer(answer) {
    if (typeof answer !== 'string') return undefined;
    try {
      return JSON.parse(answer);
    } catch {
      return undefined;
    }
  }

  async function invoke(cmd, args = {}, options) {
    void options;
    const message = requestText(cmd, args, 'the arguments of ' + String(cmd) + ' cannot be sent: ');
    let answer;
    try {
      answer = await post(message);
    } catch (error) {
      throw String((error && error.message) || error);
    }
    // The shell answers the envelope as JSON text; WebKit answers undefined when a handler never
    // replies.
    return envelopeValue(parsedAnswer(answer), 'the native side gave no answer to ' + String(cmd));
  }

  defineEntryPoint(invoke);
})();
