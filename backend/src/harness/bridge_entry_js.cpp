/*
 * Supplies the bridge script, built on first use and then shared, and puts the tags that load it
 * into a page's HTML.
 */
#include "harness/bridge_entry_js.h"

#include "page_entry/page_entry_scripts.h"

namespace tessary::harness {

const std::string& bridge_entry_script() {
  static const std::string script = harness_entry_script();
  return script;
}

std::string with_bridge_entry(std::string html, const std::string& token) {
  // The token is hex, so it needs no escaping inside the attribute.
  const std::string tags = std::string("<meta name=\"") + kBridgeTokenMeta + "\" content=\"" + token +
                           "\" />\n    <script src=\"" + kBridgeEntryPath + "\"></script>\n    ";
  auto head_end = html.find("</head>");
  auto first_script = html.find("<script");
  // A script found after </head> does not count: with </head> at 200 and the first script at 350,
  // the tags go in at 200.
  if (first_script != std::string::npos && (head_end == std::string::npos || first_script < head_end)) {
    html.insert(first_script, tags);
  } else if (head_end != std::string::npos) {
    html.insert(head_end, tags);
  } else {
    // With neither marker found, the tags go in front of the whole text.
    html.insert(0, tags);
  }
  return html;
}

}  // namespace tessary::harness
