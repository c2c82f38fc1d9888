/*
 * Pins down the .env syntax that parse_dotenv accepts and how it reports a line it cannot read. A
 * parse gives entries in file order and malformed_line, which is 0 when everything was read and
 * otherwise the number, counted from 1, of the line where reading stopped. The tests turn the
 * entries into plain pairs and compare the whole list, so an extra pair fails just as a missing
 * one does.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "env/dotenv_parser.h"

namespace tessary {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keeps repeated keys, since the parser reports each of them and leaves the choice to its caller.
Pairs pairs_of(const DotenvParse& parse) {
  Pairs out;
  for (const auto& e : parse.entries) out.emplace_back(e.key, e.value);
  return out;
}

struct ReadCase {
  const char* name;
  std::string text;
  Pairs expected;
};

// A # starts a comment only after a blank or a closing quote: "A=pa#ss" keeps it, while "A=value #
// note" gives "value" and a quoted "w"#c gives "w".
TEST(DotenvParser, ReadsWellFormedText) {
  const std::vector<ReadCase> cases = {
      {"plain pair", "A=1", {{"A", "1"}}},
      {"blanks around = and value trimmed", "  A \t=  hello world \t", {{"A", "hello world"}}},
      {"later = signs belong to the value", "A=b=c", {{"A", "b=c"}}},
      {"export prefix", "export A=1\nexport\tB = 2", {{"A", "1"}, {"B", "2"}}},
      {"a key called export", "export=1\nexport = 2", {{"export", "1"}, {"export", "2"}}},
      {"key with digits, dots and underscores", "_a.B_9=x", {{"_a.B_9", "x"}}},
      {"blank lines and comments skipped", "\n   \n# A=1\n  # B=2\nC=3\n\n", {{"C", "3"}}},
      {"comment after a blank ends the value", "A=value # note\nB=x\t#note", {{"A", "value"}, {"B", "x"}}},
      {"# inside a value stays", "A=pa#ss", {{"A", "pa#ss"}}},
      {"value that is only a comment", "A= # nothing", {{"A", ""}}},
      {"empty values", "A=\nB=''\nC=\"\"", {{"A", ""}, {"B", ""}, {"C", ""}}},
      {"single quotes are literal", R"(A='x \n "y" #z \\')", {{"A", R"(x \n "y" #z \\)"}}},
      {"double quotes honour escapes", R"(A="l1\nl2 \"q\" b\\s \t")", {{"A", "l1\nl2 \"q\" b\\s \\t"}}},
      {"double quotes keep blanks and #", "A=\"  a # b  \"", {{"A", "  a # b  "}}},
      {"escaped backslash before the closing quote", R"(A="x\\")", {{"A", "x\\"}}},
      {"comment after a quoted value", "A='v' # c\nB=\"w\"#c", {{"A", "v"}, {"B", "w"}}},
      {"CRLF line ends give clean values",
       "A=1\r\nB='two'\r\nC=\"three\"\r\n\r\n# c\r\nD=four # c\r\n",
       {{"A", "1"}, {"B", "two"}, {"C", "three"}, {"D", "four"}}},
      {"byte-order mark at the start skipped", "\xEF\xBB\xBF" "A=1\nB=2", {{"A", "1"}, {"B", "2"}}},
      {"no newline after the last line", "A=1\nB=2", {{"A", "1"}, {"B", "2"}}},
      {"repeated keys all reported in order", "A=1\nA=2", {{"A", "1"}, {"A", "2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parse = parse_dotenv(c.text);
    EXPECT_EQ(parse.malformed_line, 0u);
    EXPECT_EQ(pairs_of(parse), c.expected);
  }
}

TEST(DotenvParser, MalformedLineStopsReadingAndKeepsEarlierPairs) {
  struct Case {
    const char* name;
    std::string bad_line;
  };
  const std::vector<Case> cases = {
      {"no =", "JUSTAKEY"},
      {"no key", "=value"},
      {"key starts with a digit", "1A=x"},
      {"key with a dash", "A-B=x"},
      {"key with a space inside", "A B=x"},
      {"export before a bad key", "export 1A=x"},
      {"unterminated double quote", "A=\"open"},
      {"unterminated single quote", "A='open"},
      {"escaped closing quote leaves it open", R"(A="x\")"},
      {"quote does not continue on the next line", "A=\"first\nrest\""},
      {"text after a closing quote", "A='x'y"},
      {"byte-order mark not at the start", "\xEF\xBB\xBF" "C=3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parse = parse_dotenv("A=1\nB=2\n" + c.bad_line + "\nD=4\n\"tail\"\n");
    EXPECT_EQ(parse.malformed_line, 3u);
    EXPECT_EQ(pairs_of(parse), (Pairs{{"A", "1"}, {"B", "2"}}));
  }
}

// The good second line must not be picked up, as reading does not resume after a bad line.
TEST(DotenvParser, MalformedFirstLineGivesNothing) {
  auto parse = parse_dotenv("oops\nA=1\n");
  EXPECT_EQ(parse.malformed_line, 1u);
  EXPECT_TRUE(parse.entries.empty());
}

}  // namespace
}  // namespace tessary
