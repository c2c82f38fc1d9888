// Values between the page's JSON and SQLite: how parameters are bound and how cells are read.
#pragma once

#include <sqlite3.h>

#include <cstddef>

#include "json.h"

namespace tessary {

// Binds one value at the 1-based position: a string as text (its exact bytes), every number as
// a 64-bit float, null as NULL, and true/false, lists and objects as their compact JSON text.
// Answers SQLite's result code.
int bind_json_value(sqlite3_stmt* st, int position, const Json& value);

// One cell by its stored kind: NULL → null, INTEGER → integer, FLOAT → number, TEXT → string,
// BLOB → Json::binary (one node, written as a list of byte values).
Json read_cell(sqlite3_stmt* st, int column);

// About how many bytes the current row adds to the answer's JSON text, from the stored sizes
// alone, before any cell is copied (a byte of a BLOB counts 4: "255,").
std::size_t row_answer_bytes(sqlite3_stmt* st);

// The current row as an object keyed by result column name, in column order (a repeated name
// keeps the last value).
Json read_row(sqlite3_stmt* st);

}  // namespace tessary
