/*
 * Decides what the view may load, in stages: a navigation is judged before it starts and its
 * response is judged again when it arrives, both through verdict_for. Refused navigations and
 * requests for new windows are offered to the user's browser, which opens only addresses in the
 * opener's scope. Handlers return TRUE once they have settled a decision, so WebKit's default
 * handling does not run.
 */
#include "shell/navigation_policy.h"

#include <cstring>

#include "ipc/capability.h"
#include "platform/url_opener.h"
#include "shell/app_origin.h"

namespace tessary {

namespace {

enum class Verdict { Allow, Download, Refuse };

bool has_scheme(const char* uri, const char* scheme) {
  char* found = g_uri_parse_scheme(uri);
  // An address without a scheme gives null, which matches nothing.
  bool same = found && g_ascii_strcasecmp(found, scheme) == 0;
  g_free(found);
  return same;
}

// The scheme tests ignore case, while about:blank must match exactly. So BLOB:x is a download and
// about:srcdoc is refused.
Verdict verdict_for(const char* uri) {
  if (!uri) return Verdict::Refuse;
  if (is_app_uri(uri) || std::strcmp(uri, "about:blank") == 0) return Verdict::Allow;
  if (has_scheme(uri, "blob") || has_scheme(uri, "data")) return Verdict::Download;
  return Verdict::Refuse;
}

// A refused address the user may still open: the update site's pages, in the user's browser.
void hand_to_browser(const char* uri, ShellContext* shell) {
  // Without an opener the address is simply dropped.
  if (!uri || !shell->app->opener) return;
  if (!opener_url_in_scope(shell->app->config.capability.opener_scope, uri)) return;
  (void)shell->app->opener->open_url(uri);  // nothing to tell the page if no browser starts
}

const char* request_uri(WebKitURIRequest* request) { return request ? webkit_uri_request_get_uri(request) : nullptr; }

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* shell = static_cast<ShellContext*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      const char* uri = request_uri(webkit_navigation_action_get_request(
          webkit_navigation_policy_decision_get_navigation_action(nav)));
      // A blob: or data: navigation goes on to its response, which is then made a download.
      if (verdict_for(uri) != Verdict::Refuse) {
        webkit_policy_decision_use(decision);
      } else {
        hand_to_browser(uri, shell);
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      const char* uri = request_uri(webkit_navigation_action_get_request(
          webkit_navigation_policy_decision_get_navigation_action(nav)));
      // No verdict is asked for here: even the application's own address is refused a new window,
      // and the scope check alone decides whether the browser gets it.
      hand_to_browser(uri, shell);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      switch (verdict_for(request_uri(webkit_response_policy_decision_get_request(response)))) {
        case Verdict::Allow:
          webkit_policy_decision_use(decision);
          break;
        case Verdict::Download:
          webkit_policy_decision_download(decision);
          break;
        // Unlike a refused navigation, a refused response is not handed to the browser.
        case Verdict::Refuse:
          webkit_policy_decision_ignore(decision);
          break;
      }
      return TRUE;
    }
    default:
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
}

// Null tells WebKit that no view was made, so a script's window.open gets no window.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  GList* items = webkit_context_menu_get_items(menu);
  for (GList* it = items; it;) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    it = it->next;  // removing the item changes the list
    if (webkit_context_menu_item_get_stock_action(item) == WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT) {
      webkit_context_menu_remove(menu, item);
    }
  }
  // FALSE lets WebKit show the menu with the items that remain.
  return FALSE;
}

}  // namespace

void install_navigation_policy(WebKitWebView* view, ShellContext* shell) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), shell);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace tessary
