/*
 * Turns the outcome of the instance claim into "go on" or "stop", and has the main loop watch the
 * claim's listener so that a later start raises this window.
 */
#include "shell/single_copy.h"

#include <glib-unix.h>

#include <iostream>

namespace tessary {

namespace {

gboolean on_show_request(gint listener, GIOCondition, gpointer window) {
  // Loops until no request is left, so several starts waiting together raise the window once.
  while (accept_show_request(listener)) {
  }
  gtk_window_deiconify(GTK_WINDOW(window));
  gtk_window_present(GTK_WINDOW(window));
  return G_SOURCE_CONTINUE;
}

}  // namespace

bool claim_running_copy(const AppServices& app, InstanceClaim& claim) {
  auto dir = app.app_data_dir();
  auto claimed = dir ? claim_single_instance(dir.value()) : Result<InstanceClaim>(fail(dir.error()));
  // `claim` stays as the caller passed it on this path.
  if (!claimed) {
    std::cerr << "tessary: cannot make sure only one copy runs: " << claimed.error() << std::endl;
    return true;
  }
  claim = std::move(claimed).value();
  if (claim.first) return true;
  std::cerr << "tessary: already running; its window was brought to the front" << std::endl;
  return false;
}

void show_window_on_later_starts(GtkWindow* window, const InstanceClaim& claim) {
  if (claim.listener.get() < 0) return;
  g_unix_fd_add(claim.listener.get(), G_IO_IN, on_show_request, window);
}

}  // namespace tessary
