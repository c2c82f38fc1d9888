/*
 * Finds an embedded file by its exact key and decompresses it in one call.
 */
#include "assets/asset_table.h"

#include <brotli/decode.h>

namespace tessary {

const EmbeddedAsset* find_asset(std::string_view path) {
  if (path.empty() || path == "/") path = "/index.html";
  for (const auto& asset : embedded_assets()) {
    if (path == asset.key) return &asset;
  }
  return nullptr;
}

Result<std::string> decode_asset(const EmbeddedAsset& asset) {
  std::string body(asset.raw_size, '\0');
  std::size_t decoded = asset.raw_size;
  auto rc = BrotliDecoderDecompress(asset.size, asset.data, &decoded,
                                    reinterpret_cast<std::uint8_t*>(body.data()));
  // decoded goes in as the buffer's capacity and comes out as the bytes written. A valid stream
  // giving 90 bytes for a recorded 100 therefore fails here.
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.raw_size) {
    return fail(std::string("cannot decode the embedded file ") + asset.key);
  }
  return body;
}

}  // namespace tessary
