#include "harness/harness_runtime.h"

#include <glib.h>

#include "commands/command_list.h"

namespace tessary::harness {

namespace {

struct ExitHop {
  std::function<void()> apply;
};

// One call's wait: the loop to run and the answer once it has come.
struct Wait {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::optional<std::string> envelope;
  ~Wait() { g_main_loop_unref(loop); }
};

}  // namespace

Result<std::unique_ptr<HarnessRuntime>> HarnessRuntime::create() {
  auto config = build_app_context();
  if (!config) return fail(config.error());
  return std::unique_ptr<HarnessRuntime>(new HarnessRuntime(std::move(config).value()));
}

HarnessRuntime::HarnessRuntime(AppConfig config)
    : runtime_(std::move(config), [this](int code) {
        // Command bodies may ask from a worker thread; the request is handled on the main context,
        // queued behind nothing the command has not already answered.
        auto* hop = new ExitHop{[this, code] {
          if (exit_code_) return;  // the first request wins
          exit_code_ = code;
          if (exit_listener_) exit_listener_();
        }};
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
              static_cast<ExitHop*>(data)->apply();
              return G_SOURCE_REMOVE;
            },
            hop, [](gpointer data) { delete static_cast<ExitHop*>(data); });
      }) {}

std::string HarnessRuntime::call(std::string cmd, Json args) {
  auto wait = std::make_shared<Wait>();
  auto responder = std::make_shared<Responder>([wait](const std::string& envelope) {
    if (wait->envelope) return;
    wait->envelope = envelope;
    g_main_loop_quit(wait->loop);
  });
  // No reference stays here, so a call that everyone drops is still answered by the responder.
  handle_page_request(Request{std::move(cmd), std::move(args), std::move(responder)}, services());
  if (!wait->envelope) g_main_loop_run(wait->loop);
  return *wait->envelope;
}

bool envelope_is_ok(const std::string& envelope) {
  Json parsed = Json::parse(envelope, nullptr, false);
  return parsed.is_object() && parsed.value("ok", false) == true;
}

}  // namespace tessary::harness
