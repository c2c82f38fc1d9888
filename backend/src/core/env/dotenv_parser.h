// Reads the text of a .env settings file into key/value pairs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessary {

struct DotenvEntry {
  std::string key;
  std::string value;
};

struct DotenvParse {
  // The pairs in file order, up to the first malformed line.
  std::vector<DotenvEntry> entries;
  // 1-based number of the line that stopped the reading; 0 when the whole text was read.
  std::size_t malformed_line = 0;
};

// One KEY=VALUE per line. A UTF-8 byte-order mark at the start is skipped, a trailing "\r" is
// dropped, blank lines and lines starting with "#" are skipped, and "export " before the key is
// accepted. Keys match [A-Za-z_][A-Za-z0-9_.]*, with optional blanks around "=".
// Values:
//   unquoted  trimmed; runs to the end of the line or to a "#" that follows a blank (a comment);
//             later "=" signs belong to the value (A=b=c gives "b=c");
//   'single'  taken literally;
//   "double"  \n, \" and \\ are unescaped; any other backslash is kept as written.
// After a closing quote only blanks and a "#" comment may follow.
// A line without "=", with a bad key, with an unterminated quote or with text after a closing
// quote is malformed: reading stops there and the pairs before it are kept.
DotenvParse parse_dotenv(std::string_view text);

}  // namespace tessary
