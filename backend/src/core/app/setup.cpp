#include "app/setup.h"

#include <system_error>

#include "db/repair.h"
#include "env/load_env_files.h"
#include "storage/data_folders.h"

namespace tessary {

void setup_application(const AppServices& app) {
  load_env_files(app.resource_dir());
  auto data_dir = app.app_data_dir();
  if (!data_dir) return;
  // Only one copy of the program runs, so no write of ours is under way yet.
  remove_left_temporary_data_files(data_dir.value());
  auto db_file = data_dir.value() / "tessary.db";
  std::error_code ec;
  if (!std::filesystem::exists(db_file, ec)) return;  // first start: the bridge creates it
  (void)repair_accountancy_schema(db_file);
}

}  // namespace tessary
