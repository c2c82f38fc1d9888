// Requests to the cloud project's REST interface ("<url>/rest/v1/<table>?<query>").
//
// Every request carries exactly the headers apikey (the key), Authorization ("Bearer " + key),
// Content-Type ("application/json") and Prefer, and follows no redirect: a followed redirect
// would carry the apikey header to whatever host it names, so a 3xx answers like any other
// non-2xx status. Requests block; run them on the task pool, never on the thread that delivers
// the page's messages.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

#include "cloud/supabase_settings.h"
#include "net/http_client.h"
#include "result.h"

namespace tessary {

inline constexpr std::chrono::seconds kSupabaseReadTimeout{60};
inline constexpr std::chrono::seconds kSupabaseWriteTimeout{120};
// A larger answer fails the request rather than exhausting memory.
inline constexpr std::uint64_t kSupabaseMaxBodyBytes = 512ull * 1024 * 1024;

inline constexpr const char* kPreferRepresentation = "return=representation";
inline constexpr const char* kPreferMergeDuplicates = "resolution=merge-duplicates,return=minimal";

struct SupabaseRequest {
  HttpMethod method = HttpMethod::Get;
  // The table and its query, appended to "<url>/rest/v1/" and sent byte for byte: encode
  // values with percent_encode_query_value first.
  std::string path;
  std::string prefer = kPreferRepresentation;
  // JSON text; sent with POST only.
  std::string body;
  std::chrono::milliseconds timeout = kSupabaseReadTimeout;
};

// A GET of "<table>?<query>" with the 60-second time-out.
SupabaseRequest supabase_get(std::string path);
// A POST upsert: "<table>?on_conflict=<columns>" with the merge-duplicates Prefer, the JSON
// body and the 120-second time-out. `conflict_columns` is comma-separated, e.g.
// "school_code,kind".
SupabaseRequest supabase_upsert(const std::string& table, const std::string& conflict_columns, std::string json_body);

struct SupabaseResponse {
  long status = 0;
  // "409 Conflict": the number and the standard reason phrase (never the server's).
  std::string status_text;
  // The body as text (invalid UTF-8 becomes U+FFFD); empty when it could not be read.
  std::string body;

  bool success() const { return status >= 200 && status <= 299; }
};

// How a command words its failures. The client failure is always "HTTP client error: " + cause.
struct SupabaseErrorTexts {
  // Followed by the cause, e.g. "Supabase vault upsert failed: ".
  std::string send_failed;
  // Followed by the status text, ": " and the body, e.g. "Supabase vault upsert HTTP ".
  std::string http_status;
};

// The texts of supabase_rest_request: "Supabase request failed: ", "Supabase HTTP ".
SupabaseErrorTexts supabase_read_error_texts();

// One command's connection to the cloud project: every request of the command goes through the
// same connection (a batch and its mirror posts share one TLS session).
class SupabaseSession {
 public:
  // Fails with "HTTP client error: " + cause when the HTTP client cannot be built.
  static Result<SupabaseSession> open(SupabaseSettings settings);

  // Sends one request. Any status is a response (check success()); an error text is
  // "HTTP client error: " + cause, or texts.send_failed + cause when the request could not be
  // sent, was refused (a key holding a control character), timed out, or its answer was larger
  // than kSupabaseMaxBodyBytes.
  Result<SupabaseResponse> send(const SupabaseRequest& request, const SupabaseErrorTexts& texts);

  // send(), and a status outside 200..299 also fails: texts.http_status + status text + ": " +
  // body.
  Result<SupabaseResponse> send_expecting_success(const SupabaseRequest& request, const SupabaseErrorTexts& texts);

 private:
  SupabaseSession(SupabaseSettings settings, HttpClient client);
  SupabaseSettings settings_;
  HttpClient client_;
};

// One blocking GET of "<url>/rest/v1/<path>" (60-second time-out). Answers the body text of a
// 2xx status (empty when it could not be read). Fails with "HTTP client error: " + cause,
// "Supabase request failed: " + cause, or "Supabase HTTP " + status text + ": " + body.
Result<std::string> supabase_rest_request(const SupabaseSettings& settings, const std::string& path);

}  // namespace tessary
