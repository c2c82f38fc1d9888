// Encoding of values placed into a REST query.
#pragma once

#include <string>
#include <string_view>

namespace tessary {

// RFC 3986 percent-encoding with its unreserved set: A-Z, a-z, 0-9, "-", ".", "_" and "~" are
// kept; every other byte of the UTF-8 text becomes "%" and two upper-case hex digits (a space is
// %20, ":" %3A, "+" %2B, "é" %C3%A9).
std::string percent_encode_query_value(std::string_view text);

}  // namespace tessary
