// The update site's address space. The manifest and the installer are only ever fetched from
// https addresses under the site's two origins.
#pragma once

#include <string>
#include <string_view>

namespace tessary {

// True when the address begins, in exact case, with "https://www." + host + "/" or
// "https://" + host + "/". The "/" after the host is part of the rule, so "https://<host>.evil/"
// and "https://<host>x/" are refused, and so is every other scheme. `host` may carry a port.
bool is_update_site_url(std::string_view url, const std::string& host);

}  // namespace tessary
