#include "app/setup.h"

#include <system_error>

#include "db/repair.h"
#include "env/load_env_files.h"

namespace tessary {

void setup_application(const AppServices& app) {
  load_env_files(app.resource_dir());
  auto data_dir = app.app_data_dir();
  if (!data_dir) return;
  auto db_file = data_dir.value() / "tessary.db";
  std::error_code ec;
  if (!std::filesystem::exists(db_file, ec)) return;  // first start: the bridge creates it
  (void)repair_accountancy_schema(db_file);
}

}  // namespace tessary
