#include "commands/device_id_commands.h"

#include "sync/device_id.h"

namespace tessary {

namespace {

CommandResult get_or_create_device_id(const Json&, AppServices& app) {
  auto dir = app.app_data_dir();
  if (!dir) {
    // app_data_dir() finds the folder and creates it in one step; only the first can fail
    // without naming a folder.
    const bool not_found = dir.error().starts_with("cannot find");
    return fail((not_found ? "app_data_dir: " : "create app_data_dir: ") + dir.error());
  }
  auto id = read_or_create_device_id(dir.value());
  if (!id) return fail(id.error());
  return Json(std::move(id).value());
}

}  // namespace

std::vector<CommandSpec> device_id_commands() {
  return {{"get_or_create_device_id", RunMode::Inline, {}, get_or_create_device_id}};
}

}  // namespace tessary
