// The program's core as the harness runs it: the same runtime the desktop program builds, with
// calls answered on the GLib main context and a program exit turned into the harness's exit.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app_runtime.h"
#include "json.h"
#include "result.h"

namespace tessary::harness {

class HarnessRuntime {
 public:
  // Builds the configuration and the runtime. Fails only when the configuration is unusable.
  static Result<std::unique_ptr<HarnessRuntime>> create();

  AppServices& services() { return runtime_.services(); }

  // Sends one call through the page-request path and runs the main loop until it is answered;
  // answers the envelope text. Never fails: every error is an error envelope.
  std::string call(std::string cmd, Json args);

  // The exit code a command asked for (a command that ends the program); set on the main context.
  std::optional<int> exit_requested() const { return exit_code_; }
  // Called on the main context when a command asks the program to end.
  void on_exit_request(std::function<void()> listener) { exit_listener_ = std::move(listener); }

 private:
  explicit HarnessRuntime(AppConfig config);

  std::optional<int> exit_code_;
  std::function<void()> exit_listener_;
  AppRuntime runtime_;  // last: its tasks may still ask for the exit while it shuts down
};

// True when the envelope text is {"ok":true,…}.
bool envelope_is_ok(const std::string& envelope);

}  // namespace tessary::harness
