/*
 * Turns the text of a settings file into key/value pairs in one forward pass. The outer loop cuts
 * off one line at a time and hands it to the line parser, which skips it, fills an entry or
 * declares it malformed; the first malformed line ends the pass. Lines and values are handled as
 * views into the caller's text and copied into strings only when stored.
 */
#include "env/dotenv_parser.h"

#include <optional>

namespace tessary {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_key_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_key_char(char c) { return is_key_start(c) || (c >= '0' && c <= '9') || c == '.'; }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

void skip_blanks(std::string_view& s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
}

// What may follow a closing quote: nothing, blanks, or a comment.
bool only_comment_left(std::string_view rest) {
  rest = trim_blanks(rest);
  return rest.empty() || rest.front() == '#';
}

std::optional<std::string> single_quoted(std::string_view rest) {
  // The search starts at 1 because position 0 is the opening quote. For 'ab' # x the closing quote
  // is at 3, and the two characters from 1 are the value.
  auto close = rest.find('\'', 1);
  if (close == std::string_view::npos) return std::nullopt;
  if (!only_comment_left(rest.substr(close + 1))) return std::nullopt;
  return std::string(rest.substr(1, close - 1));
}

std::optional<std::string> double_quoted(std::string_view rest) {
  std::string value;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '"') {
      if (!only_comment_left(rest.substr(i + 1))) return std::nullopt;
      return value;
    }
    // Taking the escaped character together with its backslash keeps \" from ending the value,
    // while in \\" the quote does end it. An unknown pair such as \t keeps both characters.
    if (c == '\\' && i + 1 < rest.size()) {
      char next = rest[i + 1];
      if (next == 'n' || next == '"' || next == '\\') {
        value += next == 'n' ? '\n' : next;
        ++i;
        continue;
      }
    }
    value += c;
  }
  return std::nullopt;  // no closing quote on this line
}

std::string unquoted(std::string_view rest) {
  // A "#" starts a comment only after a blank, so "pa#ss" stays whole.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // The caller has already removed blanks after "=", so a "#" at position 0 means the value is
    // empty.
    if (rest[i] == '#' && (i == 0 || is_blank(rest[i - 1]))) {
      rest = rest.substr(0, i);
      break;
    }
  }
  return std::string(trim_blanks(rest));
}

enum class LineKind { Skip, Pair, Malformed };

// The key is stored before "=" is looked for, so after Malformed the entry may be half filled and
// must be dropped.
LineKind parse_line(std::string_view line, DotenvEntry& out) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  skip_blanks(line);
  if (line.empty() || line.front() == '#') return LineKind::Skip;

  // "export KEY=..." — but "export=1" or "export = 1" name a key called export.
  constexpr std::string_view kExport = "export";
  if (line.substr(0, kExport.size()) == kExport && line.size() > kExport.size() &&
      is_blank(line[kExport.size()])) {
    std::string_view after = line.substr(kExport.size());
    skip_blanks(after);
    // For "export = 1" the text after the word starts with "=", which can't begin a key, so the
    // line stays whole and "export" becomes the key.
    if (!after.empty() && is_key_start(after.front())) line = after;
  }

  if (line.empty() || !is_key_start(line.front())) return LineKind::Malformed;
  std::size_t key_end = 1;
  while (key_end < line.size() && is_key_char(line[key_end])) ++key_end;
  out.key = std::string(line.substr(0, key_end));

  std::string_view rest = line.substr(key_end);
  skip_blanks(rest);
  if (rest.empty() || rest.front() != '=') return LineKind::Malformed;
  rest.remove_prefix(1);
  skip_blanks(rest);

  if (!rest.empty() && (rest.front() == '\'' || rest.front() == '"')) {
    auto value = rest.front() == '\'' ? single_quoted(rest) : double_quoted(rest);
    if (!value) return LineKind::Malformed;
    out.value = std::move(*value);
  } else {
    out.value = unquoted(rest);
  }
  return LineKind::Pair;
}

}  // namespace

DotenvParse parse_dotenv(std::string_view text) {
  DotenvParse result;
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());

  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);

    DotenvEntry entry;
    switch (parse_line(line, entry)) {
      case LineKind::Skip:
        break;
      case LineKind::Pair:
        result.entries.push_back(std::move(entry));
        break;
      case LineKind::Malformed:
        result.malformed_line = line_number;
        return result;
    }
  }
  return result;
}

}  // namespace tessary
