#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "net/http_client.h"
#include "platform/env_store.h"
#include "support/cloud_standin_suite.h"

namespace tessary {
namespace {

using testing::CloudStandIn;

// A TCP port on 127.0.0.1 that accepts connections but never answers: shows whether a request
// reached the network at all.
class SilentListener {
 public:
  // Port 0 in the zeroed address lets the kernel pick a free port, and getsockname then reads the
  // chosen one back into addr. The three calls are chained with ||, so the first failure skips the
  // rest and is reported as a test failure.
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
    }
    port_ = ntohs(addr.sin_port);
  }
  ~SilentListener() { ::close(fd_); }

  int port() const { return port_; }
  // A connection attempt, had there been one, is already queued once the request returned.
  bool was_contacted() const {
    // A listening socket becomes readable once a connection waits in its queue, without accept
    // being called. The zero timeout makes this a look at the present state, so it must run after
    // perform has returned.
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A failed create is reported with its error text. The conditional reads error() only on failure.
HttpClient make_client() {
  auto client = HttpClient::create();
  EXPECT_TRUE(client.ok()) << (client.ok() ? "" : client.error());
  return std::move(client).value();
}

// A failed request's kind and cause; null for a response.
struct Failure {
  HttpErrorKind kind;
  std::string cause;
};
// Copies the kind and cause, so the result stays usable after the outcome is reassigned. Each call
// builds a new Failure.
std::unique_ptr<Failure> error_of(const HttpOutcome& outcome) {
  if (outcome) return nullptr;
  return std::make_unique<Failure>(Failure{http_error_kind(outcome), outcome.error()});
}
// Points into the outcome, unlike error_of, so the pointer must not be used after the outcome is
// reassigned or destroyed.
const HttpResponse* response_of(const HttpOutcome& outcome) { return outcome ? &outcome.value() : nullptr; }

TEST(HttpHeaderValues, ControlCharactersAreNotAllowed) {
  // Bytes above 0x7f pass, as the UTF-8 "caf\xc3\xa9" shows, while control characters are refused,
  // tab and 0x7f included. The explicit length 3 keeps the NUL inside the string, and the split
  // literal stops the hex escape from swallowing the following "b".
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"Bearer eyJhbGciOi.x-y_z", true},
      {"resolution=merge-duplicates,return=minimal", true},
      {"caf\xc3\xa9", true},
      {"a\r\nX-Injected: 1", false},
      {"a\nb", false},
      {"a\rb", false},
      {std::string("a\0b", 3), false},
      {"a\tb", false},
      {"a\x1b" "b", false},
      {"a\x7f", false},
  };
  for (const auto& [value, allowed] : cases) {
    EXPECT_EQ(header_value_allowed(value), allowed) << value;
  }
}

TEST(HttpClient, RefusesABadHeaderValueBeforeConnecting) {
  SilentListener listener;
  HttpRequest request;
  request.url = "https://127.0.0.1:" + std::to_string(listener.port()) + "/";
  // The bad header comes second, after a good one, so the check has to look past the first entry.
  // The expected cause names the header but leaves out its value, which may be a key.
  request.headers = {{"Accept-Language", "en"}, {"apikey", "secret-key\r\nX-Injected: 1"}};
  auto client = make_client();
  auto outcome = client.perform(request);
  auto error = error_of(outcome);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->kind, HttpErrorKind::Transfer);
  EXPECT_EQ(error->cause, "a header value that is not allowed (header apikey)");
  EXPECT_FALSE(listener.was_contacted());
}

TEST(HttpClient, RefusesPlainHttpBeforeConnecting) {
  SilentListener listener;
  HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/";
  auto client = make_client();
  auto outcome = client.perform(request);
  auto error = error_of(outcome);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->kind, HttpErrorKind::Transfer);
  // The scheme is matched loosely because the wording of the cause is not fixed here.
  EXPECT_NE(error->cause.find("http"), std::string::npos) << error->cause;
  EXPECT_FALSE(listener.was_contacted());
}

// Against the HTTPS stand-in, trusted through SSL_CERT_FILE.
class HttpClientStandIn : public testing::CloudStandInSuite {
 protected:
  static HttpRequest get(const std::string& path) {
    HttpRequest request;
    request.url = stand_in_->url() + path;
    return request;
  }
};

TEST_F(HttpClientStandIn, RedirectPolicy) {
  // A redirect that carries a body of its own.
  stand_in_->set_rules(Json::array(
      {{{"path", "/moved"}, {"status", 302}, {"headers", {{"Location", "/r/0"}}}, {"body", "moved"}}}));
  struct Case {
    std::string path;
    int max_redirects;
    long status;  // 0: the request fails
    std::string body;
  };
  // Each /r/N needs N hops to reach /r/0, so /r/3 just fits a limit of 3 and /r/4 fails. A limit
  // of 0 turns following off and hands back the 302 itself, whereas running out of a positive
  // limit is an error.
  const Case cases[] = {
      {"/r/1", 0, 302, ""},  // not followed: answered as its own status
      {"/moved", 0, 302, "moved"},
      {"/moved", 1, 200, "redirect chain end"},  // only the last answer's body
      {"/r/3", 3, 200, "redirect chain end"},
      {"/r/4", 3, 0, ""},  // one redirect too many
      {"/r/0", 0, 200, "redirect chain end"},
  };
  auto client = make_client();
  for (const auto& c : cases) {
    auto request = get(c.path);
    request.max_redirects = c.max_redirects;
    auto outcome = client.perform(request);
    if (c.status == 0) {
      ASSERT_NE(error_of(outcome), nullptr) << c.path;
      EXPECT_EQ(error_of(outcome)->kind, HttpErrorKind::Transfer);
    } else {
      // The text after << is evaluated only when the assertion fails. The outcome then holds an
      // error, so error_of is not null there.
      ASSERT_NE(response_of(outcome), nullptr) << c.path << ": " << error_of(outcome)->cause;
      EXPECT_EQ(response_of(outcome)->status, c.status) << c.path;
      EXPECT_EQ(response_of(outcome)->body, c.body) << c.path;
    }
  }
}

TEST_F(HttpClientStandIn, NeverFollowsARedirectToPlainHttp) {
  const std::string plain = "http" + stand_in_->url().substr(5) + "/r/0";
  stand_in_->set_rules(Json::array({{{"path", "/downgrade"}, {"redirect", {{"status", 302}, {"location", plain}}}}}));
  auto request = get("/downgrade");
  request.max_redirects = 5;
  auto client = make_client();
  auto outcome = client.perform(request);
  ASSERT_NE(error_of(outcome), nullptr);
  EXPECT_EQ(error_of(outcome)->kind, HttpErrorKind::Transfer);
  // The last logged request is still the first hop, so the redirect target was not fetched.
  EXPECT_EQ(stand_in_->requests().back()["target"], "/downgrade");
}

// The status line and headers arrived, so the caller gets the 500 and learns from body_complete
// that the body cannot be relied on. Treating this as a transfer failure would lose the status.
TEST_F(HttpClientStandIn, BodyThatBreaksOffIsUnreadableNotAFailure) {
  stand_in_->set_rules(Json::array({{{"path", "/cut"}, {"status", 500}, {"body", "half"}, {"truncate", 20}}}));
  auto client = make_client();
  auto outcome = client.perform(get("/cut"));
  ASSERT_NE(response_of(outcome), nullptr) << error_of(outcome)->cause;
  EXPECT_EQ(response_of(outcome)->status, 500);
  EXPECT_FALSE(response_of(outcome)->body_complete);
}

TEST_F(HttpClientStandIn, ResponseSizeCap) {
  const std::string body(4000, 'x');
  stand_in_->set_rules(Json::array({{{"path", "/big"}, {"status", 200}, {"body", body}}}));
  auto client = make_client();

  auto request = get("/big");
  // The cap is inclusive: 4000 bytes fit a cap of 4000, and a cap of 3999 fails as TooLarge with
  // the limit named in the cause.
  request.max_body_bytes = 4000;
  auto outcome = client.perform(request);
  ASSERT_NE(response_of(outcome), nullptr);
  EXPECT_EQ(response_of(outcome)->body, body);

  request.max_body_bytes = 3999;
  outcome = client.perform(request);
  ASSERT_NE(error_of(outcome), nullptr);
  EXPECT_EQ(error_of(outcome)->kind, HttpErrorKind::TooLarge);
  EXPECT_EQ(error_of(outcome)->cause, "response body larger than 3999 bytes");

  // Streamed bodies are capped too, and the sink can stop a transfer.
  std::string streamed;
  request.max_body_bytes = 4000;
  // With a sink set, the bytes go to it and the response's own body stays empty. The chunk is a
  // view, so the sink copies what it wants to keep.
  request.body_sink = [&](std::string_view chunk) {
    streamed.append(chunk);
    return true;
  };
  outcome = client.perform(request);
  ASSERT_NE(response_of(outcome), nullptr);
  EXPECT_EQ(response_of(outcome)->body, "");
  EXPECT_EQ(streamed, body);

  // Returning false ends the transfer with a kind of its own, which lets callers tell their own
  // stop from a network failure.
  request.body_sink = [](std::string_view) { return false; };
  outcome = client.perform(request);
  ASSERT_NE(error_of(outcome), nullptr);
  EXPECT_EQ(error_of(outcome)->kind, HttpErrorKind::SinkRefused);
}

TEST_F(HttpClientStandIn, WholeRequestTimeOut) {
  stand_in_->set_rules(Json::array({{{"path", "/slow"}, {"delayMs", 10000}, {"status", 200}}}));
  auto request = get("/slow");
  // The limit of 300 ms is far below the 10 s delay of the rule, so the request ends by the
  // timeout and not by an answer.
  request.timeout = std::chrono::milliseconds(300);
  auto client = make_client();
  auto outcome = client.perform(request);
  ASSERT_NE(error_of(outcome), nullptr);
  EXPECT_EQ(error_of(outcome)->kind, HttpErrorKind::Transfer);
  EXPECT_NE(error_of(outcome)->cause.find("timed out"), std::string::npos) << error_of(outcome)->cause;
}

TEST_F(HttpClientStandIn, CertificateFromAnUntrustedAuthorityIsRefused) {
  EnvStore::instance().clear_for_tests();  // system trust store only
  auto client = make_client();
  auto outcome = client.perform(get("/r/0"));
  ASSERT_NE(error_of(outcome), nullptr);
  EXPECT_EQ(error_of(outcome)->kind, HttpErrorKind::Transfer);
  EXPECT_NE(error_of(outcome)->cause.find("certificate"), std::string::npos) << error_of(outcome)->cause;

  // The setting is read for every request.
  EnvStore::instance().set_process_value_for_tests("SSL_CERT_FILE", stand_in_->ca_file());
  // The same client object is used again, so the new certificate file takes effect without
  // creating another client.
  outcome = client.perform(get("/r/0"));
  ASSERT_NE(response_of(outcome), nullptr) << error_of(outcome)->cause;
}

TEST_F(HttpClientStandIn, BodyTextIsLossyUtf8) {
  // "\xff ok \xc3\xa9" in Base64.
  stand_in_->set_rules(Json::array({{{"path", "/bytes"}, {"status", 200}, {"bodyBase64", "/yBvayDDqQ=="}}}));
  auto client = make_client();
  auto outcome = client.perform(get("/bytes"));
  ASSERT_NE(response_of(outcome), nullptr);
  EXPECT_EQ(response_of(outcome)->body, "\xff ok \xc3\xa9");
  // The body keeps the raw bytes, while text() replaces the invalid 0xff with U+FFFD (ef bf bd)
  // and leaves the valid pair c3 a9 as it is.
  EXPECT_EQ(response_of(outcome)->text(), "\xef\xbf\xbd ok \xc3\xa9");
}

TEST_F(HttpClientStandIn, PostSendsTheBodyAndHeadersAsGivenWithoutExpect) {
  // Large enough that libcurl would otherwise ask for "100-continue".
  const std::string body = "[" + std::string(2 * 1024 * 1024, ' ') + "]";
  stand_in_->set_rules(Json::array({{{"path", "/echo"}, {"status", 201}}}));
  HttpRequest request = get("/echo?a=b,c&d=%3A");
  request.method = HttpMethod::Post;
  request.body = body;
  request.headers = {{"X-First", "1"}, {"Content-Type", "application/json"}, {"X-Empty", ""}};
  auto client = make_client();
  auto outcome = client.perform(request);
  ASSERT_NE(response_of(outcome), nullptr) << error_of(outcome)->cause;
  EXPECT_EQ(response_of(outcome)->status, 201);

  Json logged = stand_in_->requests().back();
  EXPECT_EQ(logged["method"], "POST");
  // The comma and the escaped "%3A" must arrive exactly as written: re-encoding or decoding the
  // query would change the target.
  EXPECT_EQ(logged["target"], "/echo?a=b,c&d=%3A");
  EXPECT_EQ(logged["body"].get<std::string>().size(), body.size());
  std::vector<std::string> names;
  for (const auto& [name, value] : CloudStandIn::headers_of(logged)) {
    names.push_back(name);
    if (name == "X-Empty") {
      EXPECT_EQ(value, "");
    }
    if (name == "Content-Length") {
      EXPECT_EQ(value, std::to_string(body.size()));
    }
  }
  EXPECT_EQ(std::find(names.begin(), names.end(), "Expect"), names.end());
  auto first = std::find(names.begin(), names.end(), "X-First");
  auto type = std::find(names.begin(), names.end(), "Content-Type");
  ASSERT_NE(first, names.end());
  ASSERT_NE(type, names.end());
  // Both iterators were asserted to be found first, so the distances compare real positions:
  // headers go out in the order given.
  EXPECT_LT(first - names.begin(), type - names.begin());
}

}  // namespace
}  // namespace tessary
