#include "update/update_site.h"

namespace tessary {

bool is_update_site_url(std::string_view url, const std::string& host) {
  if (host.empty()) return false;
  const std::string www = "https://www." + host + "/";
  const std::string bare = "https://" + host + "/";
  return url.starts_with(www) || url.starts_with(bare);
}

}  // namespace tessary
