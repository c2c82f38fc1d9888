// Small UTF-8 helpers for text that crosses the command boundary.
#pragma once

#include <string>
#include <string_view>

namespace tessary {

// Removes Unicode white space (the White_Space property: U+0009-000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000) from both ends. U+FEFF is not
// white space. Bytes that do not decode as UTF-8 end the trimming on that side.
std::string_view trim_white_space(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// True when the text holds a C0 control (including NUL), DEL or a C1 control (U+0080-009F).
// Such characters never belong in a file name: a NUL would cut the name short at the C
// boundary.
bool has_control_characters(std::string_view text);

// The bytes as UTF-8 text; every byte that does not start a well-formed sequence becomes
// U+FFFD. File system names are bytes on this platform, while answers to the page are text.
std::string to_lossy_utf8(std::string_view bytes);

}  // namespace tessary
