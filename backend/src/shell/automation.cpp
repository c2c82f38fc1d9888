#include "shell/automation.h"

#include "build_config.h"
#include "platform/env_store.h"

namespace tessary {

#if TESSARY_AUTOMATION

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  // The view is looked up when a session asks for it, not at registration, because the shell calls
  // allow_automation before it has created the view.
  return static_cast<ShellContext*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Tessary");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

// Exactly "1" counts; "true" leaves automation off.
bool automation_requested() { return EnvStore::instance().get("TESSARY_AUTOMATION") == "1"; }

void allow_automation(WebKitWebContext* context, ShellContext* shell) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), shell);
}

#else  // release builds carry no automation code

bool automation_requested() { return false; }

void allow_automation(WebKitWebContext*, ShellContext*) {}

#endif

}  // namespace tessary
