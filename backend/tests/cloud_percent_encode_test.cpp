#include <gtest/gtest.h>

#include "cloud/percent_encode.h"

namespace tessary {
namespace {

TEST(PercentEncodeQueryValue, KeepsUnreservedAndEncodesEverythingElse) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"school 1", "school%201"},
      // A time with an offset survives a query: ":" and "+" are encoded.
      {"2026-01-31T08:15:00.000Z", "2026-01-31T08%3A15%3A00.000Z"},
      {"2026-01-31T08:15:00+05:30", "2026-01-31T08%3A15%3A00%2B05%3A30"},
      // Characters with a meaning in a REST query.
      {"a&b=c,d.eq(x)", "a%26b%3Dc%2Cd.eq%28x%29"},
      {"/?#%", "%2F%3F%23%25"},
      // Two, three and four UTF-8 bytes, upper-case hex.
      {"\xC3\xA9", "%C3%A9"},
      {"\xE2\x80\x94", "%E2%80%94"},
      {"\xF0\x9F\x8E\x93", "%F0%9F%8E%93"},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(percent_encode_query_value(text), encoded) << text;
  }
}

}  // namespace
}  // namespace tessary
