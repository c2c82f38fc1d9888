#include "shell/app_shell.h"

#include <gtk/gtk.h>

#include <exception>
#include <iostream>
#include <string>

#include "app/app_runtime.h"
#include "app/setup.h"
#include "sql/sql_bridge.h"
#include "shell/automation.h"
#include "shell/config_thread.h"
#include "shell/main_window.h"
#include "shell/navigation_policy.h"
#include "shell/outside_close.h"
#include "shell/prompt_dialog.h"
#include "shell/script_bridge.h"
#include "shell/shell_context.h"
#include "shell/single_copy.h"
#include "shell/web_view.h"

namespace tessary {

namespace {

constexpr int kStartFailed = 101;
constexpr const char* kErrorPrefix = "error while running tessary application: ";

// Written and read on the main thread only.
int exit_code = 0;

void quit_loop() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

gboolean exit_when_idle(gpointer data) {
  exit_code = GPOINTER_TO_INT(data);
  quit_loop();
  return G_SOURCE_REMOVE;
}

// May be called from any thread. The answer the caller is sending travels at default priority,
// so this low-priority idle runs after it.
void request_exit(int code) { g_idle_add_full(G_PRIORITY_LOW, exit_when_idle, GINT_TO_POINTER(code), nullptr); }

void on_window_destroyed(GtkWidget*, gpointer) { quit_loop(); }

// A new page document: a transaction a stray BEGIN of the old page left open must not keep the
// database's write lock.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* app = static_cast<AppServices*>(data);
  if (event == WEBKIT_LOAD_COMMITTED && app->sql) app->sql->rollback_open_transactions();
}

// The page (or a WebDriver session ending) asked to close the view.
void on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

const WindowConfig* main_window_config(const AppConfig& config) {
  for (const auto& w : config.windows) {
    if (w.label == "main") return &w;
  }
  return nullptr;
}

int run_application() {
  auto config = build_app_context_on_large_stack();
  if (!config) {
    std::cerr << config.error() << std::endl;
    return kStartFailed;
  }
  // Registers the school schema with the SQL bridge and the URL opener; touches no file.
  AppRuntime runtime(std::move(config).value(), request_exit);
  AppServices& app = runtime.services();
  const WindowConfig* window_config = main_window_config(app.config);
  if (!window_config) {
    std::cerr << kErrorPrefix << "the configuration has no window \"main\"" << std::endl;
    return kStartFailed;
  }

  g_set_prgname(app.config.identifier.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << kErrorPrefix << "cannot open a display: no graphical session is available "
              << "(DISPLAY and WAYLAND_DISPLAY name none that can be reached)" << std::endl;
    return kStartFailed;
  }

  // After the display (a start that cannot show a window leaves no file behind), before the
  // database and any window: a second start only shows the running copy's window.
  InstanceClaim claim;
  if (!claim_running_copy(app, claim)) return 0;

  const bool automated = automation_requested();
  ShellContext shell;
  shell.app = &app;
  WebKitWebContext* context = create_web_context(app.config);
  if (automated) allow_automation(context, &shell);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_script_bridge(content, &shell);

  shell.window = create_main_window(*window_config);
  shell.view = create_web_view(context, content, automated);
  g_object_unref(content);
  g_object_unref(context);  // the view keeps both
  install_navigation_policy(shell.view, &shell);
  install_prompt_dialog(shell.view, &shell);
  g_signal_connect(shell.view, "close", G_CALLBACK(on_view_close), shell.window);
  g_signal_connect(shell.view, "load-changed", G_CALLBACK(on_load_changed), &app);
  g_signal_connect(shell.window, "destroy", G_CALLBACK(on_window_destroyed), nullptr);
  end_on_outside_destroy(shell.window, quit_loop);
  gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
  present_main_window(shell.window, *window_config);
  show_window_on_later_starts(shell.window, claim);

  // Under WebDriver the session decides what the view shows.
  if (!automated) {
    std::string start = std::string(kAppOrigin) + "/" + window_config->url;
    webkit_web_view_load_uri(shell.view, start.c_str());
  }

  // Before the loop runs, so the page's first request (and its database load) comes after the
  // start-up repair.
  setup_application(app);
  gtk_main();
  return exit_code;
}

}  // namespace

int run() {
  try {
    return run_application();
  } catch (const std::exception& e) {
    std::cerr << kErrorPrefix << e.what() << std::endl;
  } catch (...) {
    std::cerr << kErrorPrefix << "unknown failure" << std::endl;
  }
  return kStartFailed;
}

}  // namespace tessary
