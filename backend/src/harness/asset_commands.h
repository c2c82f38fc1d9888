// The `assets` and `serve` subcommands: what the tessary:// scheme has to serve.
#pragma once

#include <ostream>
#include <string>

namespace tessary::harness {

// One JSON object per line: {"key":…,"mime":…,"size":<compressed bytes>,"rawSize":<bytes>}.
void list_assets(std::ostream& out);

// Writes the body the scheme serves for the key (a key without its leading "/" gets one), or
// with headers_only its status line ("HTTP/1.1 200 OK") and headers. Returns 0 for a 200 answer,
// else 1 (the 404 or 500 answer is still written).
int serve_key(const std::string& key, bool headers_only, const std::string& content_security_policy,
              std::ostream& out);

}  // namespace tessary::harness
