#include "net/http_client.h"

#include <curl/curl.h>

#include <mutex>
#include <new>

#include "platform/env_store.h"
#include "text/unicode_text.h"

namespace tessary {

namespace {

// libcurl's global set-up is not safe to run twice or from two threads at once.
Status initialise_libcurl_once() {
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (code != CURLE_OK) return fail(std::string("libcurl could not be initialised: ") + curl_easy_strerror(code));
  return ok_status();
}

bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool header_name_allowed(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (!is_token_char(c)) return false;
  }
  return true;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a | 0x20);
    if (a != prefix[i]) return false;
  }
  return true;
}

// Everything the callbacks of one transfer share.
struct Transfer {
  CURL* curl = nullptr;
  const HttpRequest* request = nullptr;
  std::string body;
  std::uint64_t received = 0;
  bool too_large = false;
  bool sink_refused = false;
  bool out_of_memory = false;
  // The headers of the response that is answered (not one being redirected away from) are
  // complete: a failure from here on is a failure to read the body.
  bool final_headers_done = false;
  bool saw_location = false;
};

size_t on_body_bytes(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (t->received + length > t->request->max_body_bytes) {
    t->too_large = true;
    return 0;  // anything but `length` stops the transfer
  }
  t->received += length;
  try {
    if (t->request->body_sink) {
      if (!t->request->body_sink(std::string_view(data, length))) {
        t->sink_refused = true;
        return 0;
      }
    } else {
      t->body.append(data, length);
    }
  } catch (const std::bad_alloc&) {
    t->out_of_memory = true;
    return 0;
  } catch (...) {
    t->sink_refused = true;
    return 0;
  }
  return length;
}

size_t on_header_line(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.substr(0, 5) == "HTTP/") {
    // A new response begins (after a redirect or an informational answer).
    t->final_headers_done = false;
    t->saw_location = false;
  } else if (starts_with_ignoring_case(line, "location:")) {
    t->saw_location = true;
  } else if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
    const bool followed = t->request->max_redirects > 0 && code >= 300 && code < 400 && t->saw_location;
    if (code >= 200 && !followed) t->final_headers_done = true;
  }
  return size * count;
}

// Failures that can strike while a body is being read, after its status and headers arrived.
bool is_body_read_failure(CURLcode code) {
  switch (code) {
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
      return true;
    default:
      return false;
  }
}

std::string curl_cause(CURLcode code, const char* error_buffer) {
  std::string cause = error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
  while (!cause.empty() && (cause.back() == '\n' || cause.back() == '\r')) cause.pop_back();
  return cause;
}

struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistFree>;

bool append_header(HeaderList& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) return false;
  list.release();
  list.reset(grown);
  return true;
}

// Collects the first failing option so the set-up reads as a plain list.
class OptionSetter {
 public:
  explicit OptionSetter(CURL* curl) : curl_(curl) {}

  template <typename Value>
  void set(CURLoption option, Value value, const char* option_name) {
    if (failed_ != nullptr) return;
    CURLcode code = curl_easy_setopt(curl_, option, value);
    if (code != CURLE_OK) {
      failed_ = option_name;
      code_ = code;
    }
  }

  bool ok() const { return failed_ == nullptr; }
  std::string cause() const { return std::string("cannot set ") + failed_ + ": " + curl_easy_strerror(code_); }

 private:
  CURL* curl_;
  const char* failed_ = nullptr;
  CURLcode code_ = CURLE_OK;
};

}  // namespace

std::string HttpResponse::text() const { return to_lossy_utf8(body); }

bool header_value_allowed(std::string_view value) {
  for (unsigned char c : value) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

struct HttpClient::Handle {
  CURL* curl = nullptr;
  ~Handle() {
    if (curl != nullptr) curl_easy_cleanup(curl);
  }
};

HttpClient::HttpClient(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

Result<HttpClient> HttpClient::create() {
  if (auto initialised = initialise_libcurl_once(); !initialised) return fail(initialised.error());
  auto handle = std::make_unique<Handle>();
  handle->curl = curl_easy_init();
  if (handle->curl == nullptr) return fail("libcurl could not create a request handle");
  return HttpClient(std::move(handle));
}

HttpOutcome HttpClient::perform(const HttpRequest& request) {
  // Refused before anything is sent: a CR or LF in a value would start a header of its own.
  // Only the header's name is named; its value may be a key.
  for (const auto& header : request.headers) {
    if (!header_name_allowed(header.name)) {
      return http_error(HttpErrorKind::Transfer, "a header name that is not allowed");
    }
    if (!header_value_allowed(header.value)) {
      return http_error(HttpErrorKind::Transfer, "a header value that is not allowed (header " + header.name + ")");
    }
  }

  CURL* curl = handle_->curl;
  // Back to defaults for every request; the open connection stays for reuse.
  curl_easy_reset(curl);

  HeaderList headers;
  for (const auto& header : request.headers) {
    // "Name:" with nothing after it would remove the header; "Name;" sends it empty.
    std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    if (!append_header(headers, line)) return http_error(HttpErrorKind::Client, "out of memory building the headers");
  }
  // Without this libcurl asks large POSTs for "100-continue" and stalls on simple servers.
  if (!append_header(headers, "Expect:")) return http_error(HttpErrorKind::Client, "out of memory building the headers");

  Transfer transfer;
  transfer.curl = curl;
  transfer.request = &request;
  char error_buffer[CURL_ERROR_SIZE];
  error_buffer[0] = '\0';

  OptionSetter opt(curl);
  opt.set(CURLOPT_ERRORBUFFER, error_buffer, "CURLOPT_ERRORBUFFER");
  opt.set(CURLOPT_URL, request.url.c_str(), "CURLOPT_URL");
  opt.set(CURLOPT_PROTOCOLS_STR, "https", "CURLOPT_PROTOCOLS_STR");
  opt.set(CURLOPT_REDIR_PROTOCOLS_STR, "https", "CURLOPT_REDIR_PROTOCOLS_STR");
  opt.set(CURLOPT_NOSIGNAL, 1L, "CURLOPT_NOSIGNAL");
  opt.set(CURLOPT_SSL_VERIFYPEER, 1L, "CURLOPT_SSL_VERIFYPEER");
  opt.set(CURLOPT_SSL_VERIFYHOST, 2L, "CURLOPT_SSL_VERIFYHOST");
  // libcurl itself reads no trust settings from the environment; the curl tool does, and so do we.
  // Only the real environment counts: a .env file planted above the working folder must never
  // make the program trust another certificate authority.
  auto& settings = EnvStore::instance();
  if (auto file = settings.get_from_process_environment("SSL_CERT_FILE"); file && !file->empty()) {
    opt.set(CURLOPT_CAINFO, file->c_str(), "CURLOPT_CAINFO");
  }
  if (auto dir = settings.get_from_process_environment("SSL_CERT_DIR"); dir && !dir->empty()) {
    opt.set(CURLOPT_CAPATH, dir->c_str(), "CURLOPT_CAPATH");
  }
  opt.set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()), "CURLOPT_TIMEOUT_MS");
  opt.set(CURLOPT_FOLLOWLOCATION, request.max_redirects > 0 ? 1L : 0L, "CURLOPT_FOLLOWLOCATION");
  opt.set(CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects), "CURLOPT_MAXREDIRS");
  opt.set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes), "CURLOPT_MAXFILESIZE_LARGE");
  opt.set(CURLOPT_HTTPHEADER, headers.get(), "CURLOPT_HTTPHEADER");
  opt.set(CURLOPT_WRITEFUNCTION, &on_body_bytes, "CURLOPT_WRITEFUNCTION");
  opt.set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer), "CURLOPT_WRITEDATA");
  opt.set(CURLOPT_HEADERFUNCTION, &on_header_line, "CURLOPT_HEADERFUNCTION");
  opt.set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer), "CURLOPT_HEADERDATA");
  if (request.method == HttpMethod::Post) {
    opt.set(CURLOPT_POST, 1L, "CURLOPT_POST");
    opt.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()), "CURLOPT_POSTFIELDSIZE_LARGE");
    opt.set(CURLOPT_POSTFIELDS, request.body.c_str(), "CURLOPT_POSTFIELDS");
  } else {
    opt.set(CURLOPT_HTTPGET, 1L, "CURLOPT_HTTPGET");
  }
  if (!opt.ok()) return http_error(HttpErrorKind::Client, opt.cause());

  const CURLcode code = curl_easy_perform(curl);
  // The handle keeps pointers to this call's buffers; drop them before they go out of scope.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);

  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    return http_error(HttpErrorKind::TooLarge,
                      "response body larger than " + std::to_string(request.max_body_bytes) + " bytes");
  }
  if (transfer.sink_refused) return http_error(HttpErrorKind::SinkRefused, "the response body could not be stored");
  if (transfer.out_of_memory) return http_error(HttpErrorKind::Transfer, "out of memory reading the response body");

  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  std::string redirect_url;
  if (status >= 300 && status < 400) {
    char* location = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
      redirect_url = location;
    }
  }
  if (code == CURLE_OK) return HttpResponse{status, std::move(transfer.body), true, std::move(redirect_url)};
  if (transfer.final_headers_done && is_body_read_failure(code)) {
    return HttpResponse{status, std::move(transfer.body), false, std::move(redirect_url)};
  }
  return http_error(HttpErrorKind::Transfer, curl_cause(code, error_buffer));
}

}  // namespace tessary
