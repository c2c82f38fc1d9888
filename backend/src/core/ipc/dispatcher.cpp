#include "ipc/dispatcher.h"

#include <exception>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "commands/command_list.h"
#include "ipc/builtins.h"
#include "runtime/task_pool.h"

namespace tessary {

namespace {

const std::unordered_map<std::string, const CommandSpec*>& index_by_name() {
  static const auto* index = [] {
    auto* m = new std::unordered_map<std::string, const CommandSpec*>();
    for (const auto& spec : command_table()) m->emplace(spec.name, &spec);
    return m;
  }();
  return *index;
}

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
  const auto& index = index_by_name();
  auto found = index.find(request.cmd);
  if (found == index.end()) return false;
  const CommandSpec& spec = *found->second;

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
