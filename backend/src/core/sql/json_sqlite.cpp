/*
 * Converts values between Json and SQLite's storage classes, in both directions. Binding picks a
 * storage class from the JSON type, and reading picks a JSON type from the stored kind of the
 * cell. The row reader builds on the cell reader, while the size estimate looks only at names and
 * stored sizes, so it belongs before the row is read.
 */
#include "sql/json_sqlite.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace tessary {

namespace {

int bind_text(sqlite3_stmt* st, int position, const std::string& text) {
  // The explicit length keeps an embedded NUL character.
  return sqlite3_bind_text64(st, position, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

int bind_json_value(sqlite3_stmt* st, int position, const Json& value) {
  if (value.is_null()) return sqlite3_bind_null(st, position);
  if (value.is_string()) return bind_text(st, position, value.get_ref<const std::string&>());
  // Whole numbers also go through double, so integers beyond 2^53 can be rounded; a column with
  // INTEGER affinity stores 3.0 as the integer 3.
  if (value.is_number()) return sqlite3_bind_double(st, position, value.get<double>());
  return bind_text(st, position, dump_json(value));
}

Json read_cell(sqlite3_stmt* st, int column) {
  switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(st, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(st, column);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
      // Asked after the text is fetched, because fetching may convert the value and change its
      // byte count.
      int size = sqlite3_column_bytes(st, column);
      return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, column));
      auto size = static_cast<std::size_t>(sqlite3_column_bytes(st, column));
      return Json::binary(bytes ? Json::binary_t::container_type(bytes, bytes + size) : Json::binary_t::container_type());
    }
    default:
      return nullptr;
  }
}

std::size_t row_answer_bytes(sqlite3_stmt* st) {
  constexpr std::size_t kNumberBytes = 24;  // room for the longest integer or float text
  // The 2 is for the row's braces, and the 4 per column for the name's quotes, colon and comma. A
  // single column "id" holding an integer gives 2 + (2 + 4) + 24 = 32.
  std::size_t total = 2;
  int columns = sqlite3_column_count(st);
  for (int i = 0; i < columns; ++i) {
    const char* name = sqlite3_column_name(st, i);
    total += (name ? std::strlen(name) : 0) + 4;
    // The kind is read before the size, so asking the size converts nothing.
    switch (sqlite3_column_type(st, i)) {
      case SQLITE_TEXT:
        total += static_cast<std::size_t>(sqlite3_column_bytes(st, i)) + 2;
        break;
      case SQLITE_BLOB:
        total += static_cast<std::size_t>(sqlite3_column_bytes(st, i)) * 4 + 2;
        break;
      default:
        total += kNumberBytes;
    }
  }
  return total;
}

Json read_row(sqlite3_stmt* st) {
  Json row = Json::object();
  int columns = sqlite3_column_count(st);
  for (int i = 0; i < columns; ++i) {
    const char* name = sqlite3_column_name(st, i);
    row[name ? name : ""] = read_cell(st, i);
  }
  return row;
}

}  // namespace tessary
