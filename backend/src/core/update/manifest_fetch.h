// Fetching the update manifest (version.json) from the update site.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "result.h"

namespace tessary {

inline constexpr std::chrono::milliseconds kManifestTimeout{std::chrono::seconds(30)};
inline constexpr int kManifestMaxRedirects = 5;
// A manifest is a few hundred bytes; a larger answer is refused rather than held in memory.
inline constexpr std::uint64_t kManifestMaxBytes = 1024 * 1024;

// GETs the address (with "Cache-Control: no-cache"; at most 5 redirects, each to https only;
// the whole request within `timeout`) and answers the manifest text as received without its
// leading byte-order marks, after checking it with check_manifest_text. Fails with
// "HTTP client error: <cause>", "Update check failed: <cause>" (not sent, time-out, a redirect
// not allowed), "Update check HTTP <status>" (outside 200-299), "Failed to read version.json:
// <cause>" (body broke off or larger than 1 MiB), or the texts of check_manifest_text.
// Blocks; run it on a worker thread.
Result<std::string> fetch_remote_version_json_blocking(const std::string& url,
                                                       std::chrono::milliseconds timeout = kManifestTimeout);

// Removes every U+FEFF at the start and checks that the rest is a JSON object whose `version` and
// `downloadUrl` are non-empty strings. Answers the text without the marks (never re-serialised:
// the page parses it again). Fails with "Invalid version.json: <parser message>" or
// "version.json missing version or downloadUrl".
Result<std::string> check_manifest_text(std::string text);

}  // namespace tessary
