/*
 * Routes a page call to its table entry and sees that it gets an answer. The name's prefix picks
 * the table, each listed argument is checked, and the entry's mode decides whether the body runs
 * here, on the pool or as deferred work. The request moves down this chain with its responder, so
 * the step that ends a call has to settle it.
 */
#include "ipc/dispatcher.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string_view>

#include "ipc/builtins.h"
#include "ipc/capability.h"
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

void start_deferred(const CommandSpec& spec, Request& request, AppServices& app) {
  // The reply holds its own reference, keeping the responder alive until the deferred work
  // answers. If the body throws after replying, the reject below is dropped because the first
  // answer wins.
  auto responder = request.responder;
  try {
    spec.deferred(request.args, app, [responder](CommandResult result) { responder->settle(std::move(result)); });
  } catch (const std::exception& e) {
    responder->reject(std::string("internal error: ") + e.what());
  } catch (...) {
    responder->reject("internal error: command failed");
  }
}

}  // namespace

const std::vector<CommandSpec>& builtin_table() {
  // Built on first use and kept until exit, which posted tasks rely on as they refer to entries by
  // reference.
  static const std::vector<CommandSpec> table = builtin_calls();
  return table;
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
  if (spec.mode == RunMode::Deferred) {
    start_deferred(spec, request, app);
    return true;
  }
  // Without a pool, a task command runs on the calling thread.
  if (spec.mode == RunMode::Inline || app.tasks == nullptr) {
    request.responder->settle(run_body(spec, request.args, app));
    return true;
  }
  auto shared = std::make_shared<Request>(std::move(request));
  app.tasks->post([shared, &spec, &app] { shared->responder->settle(run_body(spec, shared->args, app)); });
  return true;
}

void dispatch_or_not_found(const std::vector<CommandSpec>& table, Request request, AppServices& app) {
  // Both are copied first, since the request is moved away even when the name is not found.
  auto responder = request.responder;
  std::string name = request.cmd;
  if (!dispatch_from_table(table, std::move(request), app)) responder->reject("Command " + name + " not found");
}

void dispatch_page_request(const std::vector<CommandSpec>& commands, Request request, AppServices& app) {
  static constexpr std::string_view kBuiltinPrefix = "plugin:";
  if (std::string_view(request.cmd).substr(0, kBuiltinPrefix.size()) != kBuiltinPrefix) {
    return dispatch_or_not_found(commands, std::move(request), app);
  }
  if (!capability_allows(app.config.capability, request.cmd)) {
    return request.responder->reject("Command " + request.cmd + " not allowed by the window's capability");
  }
  dispatch_or_not_found(builtin_table(), std::move(request), app);
}

}  // namespace tessary
