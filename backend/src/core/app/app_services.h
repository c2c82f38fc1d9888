// What command bodies may use of the running application. Built by the shell (or the harness);
// never taken from the page.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "app/app_config.h"
#include "result.h"

namespace tessary {

class SqlBridge;
class TaskPool;
class UrlOpener;

struct AppServices {
  AppConfig config;
  TaskPool* tasks = nullptr;
  SqlBridge* sql = nullptr;
  UrlOpener* opener = nullptr;
  // Ends the program with the code once the current answer has reached the page.
  std::function<void(int)> exit;

  // The per-user application-data folder (created 0700 on first use).
  Result<std::filesystem::path> app_data_dir() const;
  // The folder beside the executable; nothing when it cannot be found.
  std::optional<std::filesystem::path> resource_dir() const;
};

}  // namespace tessary
