/*
 * Fetches the manifest in one blocking request and hands the body to check_manifest_text, which
 * can also be used on text from elsewhere. Failures are sorted by stage, transport first, then
 * status, then an incomplete body, then content, so the message names the earliest thing that went
 * wrong.
 */
#include "update/manifest_fetch.h"

#include <utility>

#include "json.h"
#include "net/http_client.h"
#include "net/http_status.h"
#include "update/update_site.h"

namespace tessary {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_non_empty_string(const Json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() && !found->get_ref<const std::string&>().empty();
}

}  // namespace

Result<std::string> check_manifest_text(std::string text) {
  // Two marks before "{}" move start to 6, and one erase then removes them all.
  std::size_t start = 0;
  while (std::string_view(text).substr(start, kByteOrderMark.size()) == kByteOrderMark) start += kByteOrderMark.size();
  text.erase(0, start);

  Json manifest;
  try {
    manifest = Json::parse(text);
  } catch (const Json::exception& e) {
    return fail(std::string("Invalid version.json: ") + e.what());
  }
  if (!manifest.is_object() || !is_non_empty_string(manifest, "version") ||
      !is_non_empty_string(manifest, "downloadUrl")) {
    return fail("version.json missing version or downloadUrl");
  }
  // The parsed object served only the check; the caller gets the text with its spacing and unknown
  // keys intact.
  return text;
}

Result<std::string> fetch_remote_version_json_blocking(const std::string& url, std::chrono::milliseconds timeout) {
  auto client = HttpClient::create();
  if (!client) return fail("HTTP client error: " + client.error());

  HttpRequest request = update_site_request(url, timeout, kManifestMaxRedirects, kManifestMaxBytes);
  HttpOutcome outcome = client.value().perform(request);
  if (!outcome) {
    // Each kind has to return, because the code below reads the outcome's value. An oversized body
    // is reported as a read failure, like a body that breaks off.
    switch (http_error_kind(outcome)) {
      case HttpErrorKind::Client:
        return fail("HTTP client error: " + outcome.error());
      case HttpErrorKind::TooLarge:
        return fail("Failed to read version.json: " + outcome.error());
      case HttpErrorKind::Transfer:
      case HttpErrorKind::SinkRefused:
        return fail("Update check failed: " + outcome.error());
    }
  }
  const auto& response = outcome.value();
  // Tested before completeness, so an error answer whose body broke off is still reported by its
  // status.
  if (response.status < 200 || response.status > 299) return fail("Update check HTTP " + status_text(response.status));
  if (!response.body_complete) return fail("Failed to read version.json: the connection ended before the whole body arrived");
  return check_manifest_text(response.text());
}

}  // namespace tessary
