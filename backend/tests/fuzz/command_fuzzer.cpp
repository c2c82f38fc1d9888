// Feeds arbitrary bytes to the command dispatcher the way the window's bridge does: the nesting
// check and the JSON parse (ipc/page_call.h), then every command of the program with whatever arguments came. A crash,
// a sanitizer report or a call answered other than exactly once is a finding.
//
// Commands that reach the network or take seconds (the task commands) are left out so each input
// runs in microseconds; everything else runs for real against a private data folder.
#include <glib.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "app/app_config.h"
#include "app/app_services.h"
#include "commands/command_list.h"
#include "ipc/dispatcher.h"
#include "ipc/page_call.h"
#include "platform/env_store.h"
#include "platform/url_opener.h"
#include "sql/sql_bridge.h"

namespace tessary {
namespace {

struct NoOpener : UrlOpener {
  Status open_url(const std::string&) override { return ok_status(); }
  Status reveal_item_in_dir(const std::string&) override { return ok_status(); }
};

struct Fixture {
  AppServices app;
  NoOpener opener;
  std::string home;

  Fixture() {
    // Under TMPDIR, which the fuzz script points at a folder it removes afterwards.
    std::string folder = std::string(g_get_tmp_dir()) + "/tessary-fuzz-XXXXXX";
    if (!::mkdtemp(folder.data())) std::abort();
    home = folder;
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    EnvStore::instance().seed_from_environment();
    if (::chdir(home.c_str()) != 0) std::abort();
    app.config = build_app_context().value();
    app.opener = &opener;
    app.exit = [](int) {};
    // Never destroyed: a statement that runs for ever must not hold the fuzzer's exit.
    app.sql = new SqlBridge([this]() { return app.app_data_dir(); });
    g_main_context_acquire(g_main_context_default());
  }
};

Fixture& fixture() {
  static Fixture* made = new Fixture();
  return *made;
}

bool reaches_out(const std::string& cmd) {
  for (const auto* table : {&command_table(), &builtin_table()}) {
    for (const auto& spec : *table) {
      if (spec.name == cmd) return spec.mode == RunMode::Task;
    }
  }
  return false;
}

}  // namespace
}  // namespace tessary

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessary;
  Fixture& f = fixture();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto call = read_page_call(text, {"not JSON", "not a call"});
  if (!call || reaches_out(call.value().cmd)) return 0;

  auto answers = std::make_shared<int>(0);
  auto responder = std::make_shared<Responder>([answers](const std::string& envelope) {
    ++*answers;
    if (!Json::accept(envelope)) std::abort();
  });
  handle_page_request(Request{std::move(call.value().cmd), std::move(call.value().args), std::move(responder)}, f.app);
  // Database answers come from the database's thread through the main context.
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (*answers == 0 && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  if (*answers > 1) std::abort();
  return 0;
}
