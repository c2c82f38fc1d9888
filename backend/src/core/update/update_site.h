// The update site: its address space and the requests made to it. The manifest and the installer
// are only ever fetched from https addresses under the site's two origins.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/http_client.h"

namespace tessary {

// True when the address begins, in exact case, with "https://www." + host + "/" or
// "https://" + host + "/". The "/" after the host is part of the rule, so "https://<host>.evil/"
// and "https://<host>x/" are refused, and so is every other scheme. `host` may carry a port.
bool is_update_site_url(std::string_view url, const std::string& host);

// A GET of `url` that no cache on the way may answer (a stale manifest or installer would hide a
// release), within `timeout`, following at most `max_redirects` redirects and taking at most
// `max_bytes` of body.
HttpRequest update_site_request(const std::string& url, std::chrono::milliseconds timeout, int max_redirects,
                                std::uint64_t max_bytes);

}  // namespace tessary
