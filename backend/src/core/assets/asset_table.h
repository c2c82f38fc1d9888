// The interface's files, packed Brotli-compressed into the program at build time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace tessary {

struct EmbeddedAsset {
  const char* key;   // "/index.html", "/assets/index-<hash>.js", …
  const char* mime;  // Content-Type to serve it with
  const unsigned char* data;
  std::size_t size;      // compressed
  std::size_t raw_size;  // decompressed
};

// The table the build generates; it always holds "/index.html".
const std::vector<EmbeddedAsset>& embedded_assets();

// The asset for a request path ("/" means "/index.html"); nullptr when there is none.
const EmbeddedAsset* find_asset(std::string_view path);

// Decompresses an asset. Fails when the bytes do not decode to exactly the recorded size.
Result<std::string> decode_asset(const EmbeddedAsset& asset);

}  // namespace tessary
