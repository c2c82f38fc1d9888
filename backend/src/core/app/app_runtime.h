// The running application's parts, wired the same way for the desktop program and the harness:
// the task pool, the SQL bridge with the school schema registered, the URL opener, and the
// services handed to command bodies.
#pragma once

#include <functional>
#include <memory>

#include "app/app_config.h"
#include "app/app_services.h"
#include "platform/url_opener.h"
#include "runtime/task_pool.h"
#include "sql/sql_bridge.h"

namespace tessary {

class AppRuntime {
 public:
  // Registers the school schema's migrations for "sqlite:tessary.db"; touches no file.
  AppRuntime(AppConfig config, std::function<void(int)> exit);

  AppServices& services() { return services_; }

 private:
  AppServices services_;
  std::unique_ptr<SqlBridge> sql_;
  std::unique_ptr<GioUrlOpener> opener_;
  // Last, so it is destroyed first: no task runs while the other parts go away.
  std::unique_ptr<TaskPool> tasks_;
};

}  // namespace tessary
