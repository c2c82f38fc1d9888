// The bridge entry point of the harness's page: window.__TESSARY__.invoke, speaking HTTP to the
// harness with the same envelope the desktop shell uses, so the page code is the same in both.
#pragma once

#include <string>

namespace tessary::harness {

// The endpoint, header and meta names are written into page_entry/harness_entry.js too.
inline constexpr const char* kBridgeEntryPath = "/__tessary/bridge.js";
inline constexpr const char* kBridgeEndpointPath = "/__tessary/invoke";
inline constexpr const char* kBridgeTokenHeader = "X-Tessary-Bridge-Token";
inline constexpr const char* kBridgeTokenMeta = "tessary-bridge-token";

// The classic script served at kBridgeEntryPath, built from page_entry/harness_entry.js.
// invoke(cmd, args = {}, options) resolves with the value of {ok:true}, rejects with the plain
// error text of {ok:false}, and rejects with a plain text for anything else (no connection, an
// answer that is not an envelope). It leaves an entry point a test put in place before the page
// loaded alone.
const std::string& bridge_entry_script();

// index.html with the run's token (a <meta>) and the entry script inserted before its first
// script, so the entry point exists before the page's module runs; at the end of <head> when it
// has no script.
std::string with_bridge_entry(std::string html, const std::string& token);

}  // namespace tessary::harness
