// The page's own origin, tessary://localhost.
#pragma once

namespace tessary {

// True for tessary://localhost and every address below it; false for anything else, including
// other hosts, ports or user info on the same scheme, and for a null address.
bool is_app_uri(const char* uri);

}  // namespace tessary
