/*
 * Decides by plain prefix comparison whether an address belongs to the update site, and fills in
 * the uncached, bounded request that fetches from it.
 */
#include "update/update_site.h"

namespace tessary {

bool is_update_site_url(std::string_view url, const std::string& host) {
  // Without a host the prefixes below would name no site at all.
  if (host.empty()) return false;
  const std::string www = "https://www." + host + "/";
  const std::string bare = "https://" + host + "/";
  return url.starts_with(www) || url.starts_with(bare);
}

HttpRequest update_site_request(const std::string& url, std::chrono::milliseconds timeout, int max_redirects,
                                std::uint64_t max_bytes) {
  HttpRequest request;
  request.url = url;
  request.headers = {{"Cache-Control", "no-cache"}};
  request.timeout = timeout;
  request.max_redirects = max_redirects;
  request.max_body_bytes = max_bytes;
  return request;
}

}  // namespace tessary
