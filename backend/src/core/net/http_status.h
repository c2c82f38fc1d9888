// Status texts for answers: "<number> <reason phrase>" from a fixed table, never the phrase a
// server sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessary {

// The reason phrase registered for the code, or nothing for a code without one.
//
// The table is the IANA HTTP Status Code Registry with the names of RFC 9110 (so 413 is
// "Content Too Large" and 422 "Unprocessable Content"), plus the WebDAV and extension codes
// registered there (102, 103, 207, 208, 226, 423, 424, 425, 507, 508, 510) and 418 "I'm a teapot".
// 306 (unused) and every unregistered number (for example 299 or 599) have no phrase.
std::optional<std::string_view> reason_phrase(long code);

// "404 Not Found"; a code without a phrase gives "<number> <unknown status code>".
std::string status_text(long code);

}  // namespace tessary
