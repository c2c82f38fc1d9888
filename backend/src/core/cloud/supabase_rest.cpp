/*
 * Sends requests to the cloud project's REST interface. The builders fill a SupabaseRequest, the
 * session adds the address, key headers and limits and performs it, and supabase_rest_request
 * wraps a single GET in a session of its own. Callers supply the wording of most failures through
 * SupabaseErrorTexts.
 */
#include "cloud/supabase_rest.h"

#include <utility>

#include "net/http_status.h"

namespace tessary {

namespace {

constexpr const char* kClientErrorPrefix = "HTTP client error: ";

}  // namespace

SupabaseRequest supabase_get(std::string path) {
  SupabaseRequest request;
  request.method = HttpMethod::Get;
  request.path = std::move(path);
  request.prefer = kPreferRepresentation;
  request.timeout = kSupabaseReadTimeout;
  return request;
}

// table and conflict_columns are joined unencoded, so they must be plain names: "t" and "a,b" give
// "t?on_conflict=a,b".
SupabaseRequest supabase_upsert(const std::string& table, const std::string& conflict_columns, std::string json_body) {
  SupabaseRequest request;
  request.method = HttpMethod::Post;
  request.path = table + "?on_conflict=" + conflict_columns;
  request.prefer = kPreferMergeDuplicates;
  request.body = std::move(json_body);
  request.timeout = kSupabaseWriteTimeout;
  return request;
}

SupabaseErrorTexts supabase_read_error_texts() { return {"Supabase request failed: ", "Supabase HTTP "}; }

SupabaseSession::SupabaseSession(SupabaseSettings settings, HttpClient client)
    : settings_(std::move(settings)), client_(std::move(client)) {}

// The constructor is private, so a session exists only once its HTTP client has been built.
Result<SupabaseSession> SupabaseSession::open(SupabaseSettings settings) {
  auto client = HttpClient::create();
  if (!client) return fail(kClientErrorPrefix + client.error());
  return SupabaseSession(std::move(settings), std::move(client).value());
}

Result<SupabaseResponse> SupabaseSession::send(const SupabaseRequest& request, const SupabaseErrorTexts& texts) {
  HttpRequest http;
  http.method = request.method;
  // The base address must not end in a slash, or the path would start with two;
  // read_supabase_settings trims them.
  http.url = settings_.url + "/rest/v1/" + request.path;
  http.headers = {
      {"apikey", settings_.key},
      {"Authorization", "Bearer " + settings_.key},
      {"Content-Type", "application/json"},
      {"Prefer", request.prefer},
  };
  if (request.method == HttpMethod::Post) http.body = request.body;
  http.timeout = request.timeout;
  http.max_redirects = 0;
  http.max_body_bytes = kSupabaseMaxBodyBytes;

  HttpOutcome outcome = client_.perform(http);
  if (!outcome) {
    // A client fault is worded as it is in open(), whatever texts the caller passed.
    if (http_error_kind(outcome) == HttpErrorKind::Client) return fail(kClientErrorPrefix + outcome.error());
    return fail(texts.send_failed + outcome.error());
  }
  // The status survives a broken body, so a 200 cut short still counts as a success, with empty
  // text.
  const auto& response = outcome.value();
  // A body that broke off part-way is unreadable and counts as empty.
  return SupabaseResponse{response.status, status_text(response.status),
                          response.body_complete ? response.text() : std::string()};
}

Result<SupabaseResponse> SupabaseSession::send_expecting_success(const SupabaseRequest& request,
                                                                 const SupabaseErrorTexts& texts) {
  auto response = send(request, texts);
  // Passed on unchanged, since send() has already worded the error.
  if (!response) return response;
  if (!response.value().success()) {
    // With the read texts, a 409 and the body "x" give "Supabase HTTP 409 Conflict: x".
    return fail(texts.http_status + response.value().status_text + ": " + response.value().body);
  }
  return response;
}

// Opens a new session on each call; a command with several requests shares a connection only by
// holding its own SupabaseSession.
Result<std::string> supabase_rest_request(const SupabaseSettings& settings, const std::string& path) {
  auto session = SupabaseSession::open(settings);
  if (!session) return fail(session.error());
  auto response = session.value().send_expecting_success(supabase_get(path), supabase_read_error_texts());
  if (!response) return fail(response.error());
  return std::move(response).value().body;
}

}  // namespace tessary
