#include "ipc/dispatcher.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string_view>

#include "commands/command_list.h"
#include "ipc/builtins.h"
#include "runtime/task_pool.h"

namespace tessary {

namespace {

CommandResult run_body(const CommandSpec& spec, const Json& args, AppServices& app) {
  try {
    return spec.body(args, app);
  } catch (const std::exception& e) {
    return fail(std::string("internal error: ") + e.what());
  } catch (...) {
    return fail("internal error: command failed");
  }
}

}  // namespace

const std::vector<CommandSpec>& command_table() {
  static const std::vector<CommandSpec> table = all_commands();
  return table;
}

bool dispatch_invoke_command(Request request, AppServices& app) {
  return dispatch_from_table(command_table(), std::move(request), app);
}

bool dispatch_from_table(const std::vector<CommandSpec>& table, Request request, AppServices& app) {
  // Exact, case-sensitive names: "Hash_Password" is not found.
  auto found = std::find_if(table.begin(), table.end(), [&](const CommandSpec& s) { return s.name == request.cmd; });
  if (found == table.end()) return false;
  const CommandSpec& spec = *found;

  for (const auto& arg : spec.args) {
    if (auto checked = check_arg(request.args, spec.name, arg); !checked) {
      request.responder->reject(checked.error());
      return true;
    }
  }
  if (spec.mode == RunMode::Inline || app.tasks == nullptr) {
    request.responder->settle(run_body(spec, request.args, app));
    return true;
  }
  auto shared = std::make_shared<Request>(std::move(request));
  app.tasks->post([shared, &spec, &app] { shared->responder->settle(run_body(spec, shared->args, app)); });
  return true;
}

void handle_page_request(Request request, AppServices& app) {
  static constexpr std::string_view kBuiltinPrefix = "plugin:";
  if (std::string_view(request.cmd).substr(0, kBuiltinPrefix.size()) == kBuiltinPrefix) {
    handle_builtin(std::move(request), app);
    return;
  }
  auto responder = request.responder;
  std::string name = request.cmd;
  if (!dispatch_invoke_command(std::move(request), app)) {
    responder->reject("Command " + name + " not found");
  }
}

}  // namespace tessary
