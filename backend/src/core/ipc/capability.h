// Which built-in calls the page may make, and which addresses the opener may open.
#pragma once

#include <string>
#include <vector>

#include "app/app_config.h"

namespace tessary {

bool capability_allows(const Capability& capability, const std::string& builtin_name);

// True when the address is an https address of one of the scope's origins: equal to an origin,
// or under an "<origin>/**" pattern. Userinfo, another port, whitespace or control characters
// are refused, so "https://www.<host>@evil.example/" never passes.
bool opener_url_in_scope(const std::vector<std::string>& scope_patterns, const std::string& url);

}  // namespace tessary
