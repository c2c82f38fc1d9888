// One entry of the command table: a name, how it runs, its arguments in reading order, its body.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "ipc/args.h"
#include "json.h"
#include "result.h"

namespace tessary {

using CommandResult = Result<Json>;

// Inline commands answer on the thread that delivered the message; task commands run on the task
// pool (everything that reaches the network); deferred commands start work that answers later
// from a thread of its own (the SQL bridge's database threads).
enum class RunMode { Inline, Task, Deferred };

// A body gets arguments already checked against the entry's argument list, so its readers cannot fail on
// the listed keys.
using CommandBody = std::function<CommandResult(const Json& args, AppServices& app)>;

// Settles a deferred command; call it exactly once, from any thread.
using CommandReply = std::function<void(CommandResult)>;
using DeferredBody = std::function<void(const Json& args, AppServices& app, CommandReply reply)>;

// Inline and task entries give `body`; deferred entries give `deferred` instead.
struct CommandSpec {
  std::string name;
  RunMode mode;
  std::vector<ArgSpec> args;
  CommandBody body;
  DeferredBody deferred = {};
};

}  // namespace tessary
