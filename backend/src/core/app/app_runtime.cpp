/*
 * Builds the parts and lends services_ raw pointers to them, valid only while this object lives.
 */
#include "app/app_runtime.h"

#include "db/schema_migrations.h"

namespace tessary {

AppRuntime::AppRuntime(AppConfig config, std::function<void(int)> exit) {
  services_.config = std::move(config);
  services_.exit = std::move(exit);
  // Captures this, so the folder is looked up when asked for and the object must not move.
  sql_ = std::make_unique<SqlBridge>([this] { return services_.app_data_dir(); });
  sql_->register_migrations(kDatabaseUrl, school_schema_migrations());
  opener_ = std::make_unique<GioUrlOpener>();
  tasks_ = std::make_unique<TaskPool>(4);
  services_.sql = sql_.get();
  services_.opener = opener_.get();
  services_.tasks = tasks_.get();
}

}  // namespace tessary
