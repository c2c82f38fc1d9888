/*
 * Checks the depth limit that request text has to pass before it is parsed. Small helpers build
 * text of a known depth or width, and the table tries both sides of the 256-level limit plus
 * brackets that must not count. The check looks at depth alone, so text that is no JSON at all
 * passes it.
 */
#include <gtest/gtest.h>

#include <string>

#include "ipc/nesting.h"

namespace tessary {
namespace {

// Even levels are lists and odd ones objects, closed in reverse order: nested(3) gives
// [{"k":[1]}].
std::string nested(std::size_t depth, const std::string& inner = "1") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += i % 2 ? "{\"k\":" : "[";
  text += inner;
  for (std::size_t i = depth; i-- > 0;) text += i % 2 ? "}" : "]";
  return text;
}

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(RequestNesting, DeepInputIsRefusedBeforeParsing) {
  const std::string refused = "invalid request: nested deeper than 256 levels";
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  // Two backslashes are one escaped backslash, so the next quote ends the string and the 300
  // levels after it count. Stray closers must not push the count below zero, or 1000 of them would
  // hide the 257 openers that follow.
  const Case cases[] = {
      {"a usual call", R"({"cmd":"plugin:sql|select","args":{"db":"sqlite:x.db","values":[[1],{"a":[]}]}})", true},
      {"exactly at the limit", nested(256), true},
      {"one level past it", nested(257), false},
      {"sixty thousand levels", nested(60000), false},
      {"sixty thousand levels never closed", std::string(60000, '['), false},
      {"brackets inside a string", "[\"" + std::string(1000, '[') + "\"]", true},
      {"an escaped quote does not end the string", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
      {"an escaped backslash ends before the quote", "[\"\\\\\"," + nested(300) + "]", false},
      {"many shallow lists side by side", "[" + repeated("[{}],", 2000) + "[]]", true},
      {"stray closers do not buy depth", std::string(1000, ']') + nested(257), false},
      {"not JSON at all", "cmd=x", true},
  };
  for (const auto& c : cases) {
    auto checked = check_request_nesting(c.text);
    EXPECT_EQ(checked.ok(), c.accepted) << c.name;
    if (!c.accepted && !checked.ok()) EXPECT_EQ(checked.error(), refused) << c.name;
  }
}

}  // namespace
}  // namespace tessary
