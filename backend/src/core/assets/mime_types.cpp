/*
 * Picks the Content-Type by comparing the end of the path with a fixed list of suffixes.
 */
#include "assets/mime_types.h"

namespace tessary {

std::string mime_for_path(std::string_view path) {
  struct Kind {
    std::string_view ext;
    const char* mime;
  };
  // Module scripts must be text/javascript: WebKit refuses them under any other type.
  static constexpr Kind kinds[] = {
      {".html", "text/html"},        {".js", "text/javascript"},   {".mjs", "text/javascript"},
      {".css", "text/css"},          {".png", "image/png"},        {".svg", "image/svg+xml"},
      {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},      {".webp", "image/webp"},
      {".ico", "image/x-icon"},      {".json", "application/json"}, {".glb", "model/gltf-binary"},
      {".gltf", "model/gltf+json"},  {".md", "text/markdown"},     {".txt", "text/plain"},
      {".woff2", "font/woff2"},      {".woff", "font/woff"},       {".wasm", "application/wasm"},
  };
  for (const auto& k : kinds) {
    // The length check comes first because the subtraction would wrap for a path shorter than the
    // suffix. The match is case-sensitive, so "a.PNG" falls through to the generic type. The
    // leading dot keeps "a.mjs" from matching ".js".
    if (path.size() >= k.ext.size() && path.substr(path.size() - k.ext.size()) == k.ext) return k.mime;
  }
  return "application/octet-stream";
}

}  // namespace tessary
