#include "harness/bridge_entry_js.h"

namespace tessary::harness {

const std::string& bridge_entry_script() {
  static const std::string script = std::string(R"JS(// Tessary bridge entry point (test harness).
(() => {
  'use strict';
  if (window.__TESSARY__ !== undefined) return;
  const tokenMeta = document.querySelector('meta[name=")JS") + kBridgeTokenMeta + R"JS("]');
  const token = tokenMeta ? tokenMeta.content : '';
  // Its own reference, so later changes to window.fetch cannot redirect the calls.
  const send = window.fetch.bind(window);

  function isEnvelope(answer) {
    if (answer === null || typeof answer !== 'object') return false;
    if (answer.ok === true) return 'value' in answer;
    return answer.ok === false && typeof answer.error === 'string';
  }

  async function invoke(cmd, args = {}, options) {
    let body;
    try {
      body = JSON.stringify({ cmd, args });
    } catch (error) {
      throw 'the arguments cannot be sent: ' + String((error && error.message) || error);
    }
    let response;
    try {
      response = await send(')JS" + std::string(kBridgeEndpointPath) + R"JS(', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', ')JS" + kBridgeTokenHeader + R"JS(': token },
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
    if (!isEnvelope(answer)) throw 'the native bridge answered HTTP ' + response.status + ' without a result';
    if (answer.ok) return answer.value;
    throw answer.error;
  }

  Object.defineProperty(window, '__TESSARY__', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";
  return script;
}

std::string with_bridge_entry(std::string html, const std::string& token) {
  // The token is hex, so it needs no escaping inside the attribute.
  const std::string tags = std::string("<meta name=\"") + kBridgeTokenMeta + "\" content=\"" + token +
                           "\" />\n    <script src=\"" + kBridgeEntryPath + "\"></script>\n    ";
  auto head_end = html.find("</head>");
  auto first_script = html.find("<script");
  if (first_script != std::string::npos && (head_end == std::string::npos || first_script < head_end)) {
    html.insert(first_script, tags);
  } else if (head_end != std::string::npos) {
    html.insert(head_end, tags);
  } else {
    html.insert(0, tags);
  }
  return html;
}

}  // namespace tessary::harness
