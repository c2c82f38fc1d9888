/*
 * Checks that status_text joins a number with its reason phrase, and that a number without one
 * keeps its digits in front of a fixed placeholder.
 */
#include <gtest/gtest.h>

#include "net/http_status.h"

namespace tessary {
namespace {

TEST(HttpStatusText, NumberAndFixedPhrase) {
  // 306 lies between registered codes, so the lookup must go by exact number and not by range. 413
  // and 422 use the RFC 9110 phrases.
  const std::pair<long, const char*> cases[] = {
      {200, "200 OK"},
      {201, "201 Created"},
      {302, "302 Found"},
      {401, "401 Unauthorized"},
      {404, "404 Not Found"},
      {409, "409 Conflict"},
      {413, "413 Content Too Large"},
      {422, "422 Unprocessable Content"},
      {500, "500 Internal Server Error"},
      {503, "503 Service Unavailable"},
      // Numbers without a registered phrase keep the number.
      {299, "299 <unknown status code>"},
      {306, "306 <unknown status code>"},
      {599, "599 <unknown status code>"},
      {0, "0 <unknown status code>"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(status_text(code), text) << code;
  }
}

}  // namespace
}  // namespace tessary
