/*
 * Prints the embedded asset table, or the answer for one asset, to the stream the caller gives.
 */
#include "harness/asset_commands.h"

#include "assets/asset_response.h"
#include "assets/asset_table.h"
#include "json.h"

namespace tessary::harness {

void list_assets(std::ostream& out) {
  for (const auto& asset : embedded_assets()) {
    Json line = Json::object();
    line["key"] = asset.key;
    line["mime"] = asset.mime;
    line["size"] = asset.size;
    line["rawSize"] = asset.raw_size;
    out << dump_json(line) << '\n';
  }
}

int serve_key(const std::string& key, bool headers_only, const std::string& csp, std::ostream& out) {
  // The empty test comes first because front() on an empty string is undefined. An empty key
  // becomes "/", "index.html" becomes "/index.html", and "/index.html" stays as it is.
  const std::string path = key.empty() || key.front() != '/' ? "/" + key : key;
  AssetResponse response = serve_asset(path, csp);
  if (headers_only) {
    out << "HTTP/1.1 " << response.status << ' ' << response.reason << '\n';
    for (const auto& [name, value] : response.headers) out << name << ": " << value << '\n';
  } else {
    // Written by length with no newline added, so zero bytes inside a body survive.
    out.write(response.body.data(), static_cast<std::streamsize>(response.body.size()));
  }
  out.flush();
  return response.status == 200 ? 0 : 1;
}

}  // namespace tessary::harness
