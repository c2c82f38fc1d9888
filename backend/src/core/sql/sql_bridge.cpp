// TEMPORARY placeholder until the SQL bridge lands; replaced wholesale.
#include "sql/sql_bridge.h"

namespace tessary {

struct SqlBridge::Impl {
  DataDirResolver data_dir;
};

SqlBridge::SqlBridge(DataDirResolver data_dir) : impl_(new Impl{std::move(data_dir)}) {}
SqlBridge::~SqlBridge() = default;
void SqlBridge::register_migrations(const std::string&, std::vector<SchemaMigration>) {}
void SqlBridge::handle(const std::string&, const Json& args, ResponderPtr responder) {
  std::string db = args.is_object() && args.contains("db") && args["db"].is_string() ? args["db"].get<std::string>() : "";
  responder->reject("database " + db + " not loaded");
}

}  // namespace tessary
