// The deepest nesting of arrays and objects a page call may have. Copying, printing and freeing a
// JSON value recurse once per level, so input nested tens of thousands of levels deep would
// overflow the stack; the program's own calls nest a handful of levels.
#pragma once

#include <cstddef>
#include <string_view>

#include "result.h"

namespace tessary {

inline constexpr std::size_t kMaxRequestNesting = 256;

// Scans JSON text (without parsing it) and fails with "invalid request: nested deeper than 256
// levels" when arrays and objects open more than `max_depth` levels deep. Brackets inside strings
// do not count. Text that is not JSON passes; the parser that follows refuses it.
Status check_request_nesting(std::string_view text, std::size_t max_depth = kMaxRequestNesting);

}  // namespace tessary
