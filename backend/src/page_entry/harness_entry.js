// The test harness's entry point, served as /__tessary/bridge.js: invoke() posts the request to
// the harness over HTTP with the run's token and settles with the envelope of the answer. The
// path, header and meta names are the harness's own (harness/bridge_entry_js.h).
/* global requestText, envelopeValue, defineEntryPoint */
(() => {
  'use strict';
  // An entry point a test put in place before the page loaded stays.
  if (window.__TESSARY__ !== undefined) return;
  const tokenMeta = document.querySelector('meta[name="tessary-bridge-token"]');
  const token = tokenMeta ? tokenMeta.content : '';
  // Its own reference, so later changes to window.fetch cannot redirect the calls.
  const send = window.fetch.bind(window);

  async function invoke(cmd, args = {}, options) {
    void options;
    const body = requestText(cmd, args, 'the arguments cannot be sent: ');
    let response;
    try {
      response = await send('/__tessary/invoke', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Tessary-Bridge-Token': token },
        body,
        cache: 'no-store',
        redirect: 'error',
      });
    } catch (error) {
      throw 'the native bridge cannot be reached: ' + String((error && error.message) || error);
    }
    let answer;
    try {
      answer = await response.json();
    } catch {
      answer = undefined;
    }
    return envelopeValue(answer, 'the native bridge answered HTTP ' + response.status + ' without a result');
  }

  defineEntryPoint(invoke);
})();
