// The program's one HTTP client: every network request (cloud project, update site) goes through
// it. A thin blocking wrapper over libcurl with the program's fixed safety settings:
//   - https only, for the first request and for every redirect;
//   - peer and host verification always on (there is no switch to turn it off); trust comes from
//     the system store, or from SSL_CERT_FILE / SSL_CERT_DIR when the process was started with them
//   - no signals (requests run on worker threads), no "Expect: 100-continue";
//   - header values holding control characters (CR, LF, NUL, …) are refused before anything is
//     sent, so a value can never split the request;
//   - a whole-request time-out, a redirect policy and a cap on the response size.
// Nothing is ever logged, and no error text holds a header value (API keys travel in headers).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace tessary {

enum class HttpMethod { Get, Post };

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  // Sent as written (queries are not re-encoded). Must be https://.
  std::string url;
  // In order, beside libcurl's own Host, Accept and Content-Length.
  std::vector<HttpHeader> headers;
  // The POST body; ignored for GET.
  std::string body;
  // From the start of the request to the last body byte.
  std::chrono::milliseconds timeout{std::chrono::seconds(30)};
  // 0: a redirect is not followed and answers as its own status. N > 0: follows at most N
  // redirects, each to an https:// address only.
  int max_redirects = 0;
  // A larger response body fails the request (HttpErrorKind::TooLarge).
  std::uint64_t max_body_bytes = 1024 * 1024;
  // When set, body bytes are handed over here as they arrive instead of being kept in
  // HttpResponse::body (large downloads). Returning false stops the transfer
  // (HttpErrorKind::SinkRefused).
  std::function<bool(std::string_view chunk)> body_sink;
};

struct HttpResponse {
  long status = 0;
  // The raw body bytes (empty when a body_sink took them).
  std::string body;
  // False when the transfer broke off after the status and headers had arrived (a body shorter
  // than its Content-Length, a reset or a time-out while reading it): the body is then
  // unreadable, and `body` holds only what arrived.
  bool body_complete = true;
  // For a redirect that was not followed (max_redirects 0), the absolute address it names, so a
  // caller can check it before following it itself; empty for every other answer.
  std::string redirect_url;

  // The body as text: invalid UTF-8 becomes U+FFFD.
  std::string text() const;
};

// The code of a failed request's Error; its text is the cause, as libcurl words it or the
// program's own sentence for its own checks, and never holds a header value.
enum class HttpErrorKind {
  // The client could not be set up (libcurl unavailable or refusing an option).
  Client = 1,
  // The request was refused before sending, could not be sent, or no answer arrived in time
  // (connection, TLS, time-out, a redirect that is not allowed).
  Transfer,
  // The response body is larger than max_body_bytes.
  TooLarge,
  // The body_sink answered false.
  SinkRefused,
};

inline Error http_error(HttpErrorKind kind, std::string cause) { return fail(std::move(cause), static_cast<int>(kind)); }

// A response, or an Error whose code is an HttpErrorKind.
using HttpOutcome = Result<HttpResponse>;

inline HttpErrorKind http_error_kind(const HttpOutcome& outcome) {
  return static_cast<HttpErrorKind>(outcome.error_code());
}

// One connection-keeping client; make one per command and reuse it for that command's requests
// (a batch and its follow-up requests then share one TLS connection). Not for use by two threads
// at once.
class HttpClient {
 public:
  // Initialises libcurl for the whole process on first use (once, thread-safe). Fails with the
  // cause when libcurl cannot be initialised or gives no handle.
  static Result<HttpClient> create();

  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

  // Performs one blocking request. Any HTTP status is a response; only a transport failure, a
  // refused request or an exceeded cap is an error.
  HttpOutcome perform(const HttpRequest& request);

 private:
  struct Handle;
  explicit HttpClient(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// True when the value may be sent in a header: no C0 control character (CR, LF, NUL, tab, …)
// and no DEL.
bool header_value_allowed(std::string_view value);

}  // namespace tessary
