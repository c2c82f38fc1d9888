// Opens addresses in the user's browser and shows files in the file manager.
#pragma once

#include <string>

#include "result.h"

namespace tessary {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Fails with the system's text when no browser could be started.
  virtual Status open_url(const std::string& url) = 0;
  // Shows the item in its folder; never opens the item itself.
  virtual Status reveal_item_in_dir(const std::string& path) = 0;
};

// The desktop's own handlers through GIO; never a shell.
class GioUrlOpener : public UrlOpener {
 public:
  Status open_url(const std::string& url) override;
  Status reveal_item_in_dir(const std::string& path) override;
};

}  // namespace tessary
