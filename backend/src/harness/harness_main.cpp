// tessary-harness: the program's core without a window, for tests and scripts. See usage_text().
#include <glib.h>

#include <cstdio>
#include <iostream>

#include "app/app_config.h"
#include "app/setup.h"
#include "harness/asset_commands.h"
#include "harness/cli.h"
#include "harness/harness_runtime.h"
#include "harness/http_server.h"
#include "harness/session.h"
#include "platform/env_store.h"

namespace tessary::harness {
namespace {

int fail_to_start(const std::string& reason) {
  std::cerr << "tessary-harness: " << reason << '\n';
  return 1;
}

int run_with_runtime(const Invocation& inv) {
  auto created = HarnessRuntime::create();
  if (!created) return fail_to_start(created.error());
  HarnessRuntime& runtime = *created.value();

  switch (inv.subcommand) {
    case Subcommand::Call: {
      const std::string envelope = runtime.call(inv.command, inv.args);
      std::cout << envelope << '\n' << std::flush;
      if (auto code = runtime.exit_requested()) return *code;
      return envelope_is_ok(envelope) ? 0 : 1;
    }
    case Subcommand::Session:
      return run_session(runtime, std::cin, std::cout);
    case Subcommand::Setup:
      setup_application(runtime.services());
      return 0;
    case Subcommand::Http:
      // The program runs the setup step before the page's first request; so does the harness.
      setup_application(runtime.services());
      return run_http_server(runtime, inv.port, stdout);
    default:
      return 1;
  }
}

int run(const Invocation& inv) {
  switch (inv.subcommand) {
    case Subcommand::Config:
    case Subcommand::Serve: {
      auto config = build_app_context();
      if (!config) return fail_to_start(config.error());
      if (inv.subcommand == Subcommand::Serve) {
        return serve_key(inv.asset_key, inv.headers_only, config.value().content_security_policy, std::cout);
      }
      std::cout << dump_json(app_config_to_json(config.value())) << '\n';
      return 0;
    }
    case Subcommand::Assets:
      list_assets(std::cout);
      return 0;
    default:
      return run_with_runtime(inv);
  }
}

}  // namespace
}  // namespace tessary::harness

int main(int argc, char** argv) {
  tessary::EnvStore::instance().seed_from_environment();
  auto inv = tessary::harness::parse_command_line(argc, argv);
  if (!inv) {
    std::cerr << "tessary-harness: " << inv.error() << "\n\n" << tessary::harness::usage_text();
    return 2;
  }
  // The main thread owns the main context for the whole run, so answers from worker threads are
  // always queued to it, never delivered on the worker itself.
  g_main_context_acquire(g_main_context_default());
  return tessary::harness::run(inv.value());
}
