#include "shell/script_bridge.h"

#include <exception>
#include <memory>
#include <string>

#include "commands/command_list.h"
#include "ipc/page_call.h"
#include "ipc/request.h"
#include "page_entry/page_entry_scripts.h"
#include "shell/app_origin.h"

namespace tessary {

namespace {

constexpr const char* kHandlerName = "tessary";

// The thread that runs the window; WebKit and JavaScriptCore objects are used only there.
GThread* ui_thread = nullptr;

// Holds what an answer needs until it is sent: the reply and the JavaScript context that makes
// the answer's value. Both are used and released on the UI thread only.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;

  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), js(JSC_CONTEXT(g_object_ref(c))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  // Only ever the last owner on the UI thread (answer() runs there); a reply still held when the
  // program ends goes with the process.
  ~PendingReply() {
    if (g_thread_self() == ui_thread) release();
  }

  void answer(const std::string& envelope) {
    if (!reply) return;
    // Sent as the envelope's JSON text, which the page's entry point parses: WebKit copies one
    // string to the web process at once, while an object tree (thousands of rows) goes across value
    // by value and took most of a large list's load. Also fine after the page navigated away:
    // WebKit then drops the answer.
    JSCValue* value = jsc_value_new_string(js, envelope.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    release();
  }

  void release() {
    if (reply) webkit_script_message_reply_unref(reply);
    if (js) g_object_unref(js);
    reply = nullptr;
    js = nullptr;
  }
};

struct QueuedAnswer {
  std::shared_ptr<PendingReply> pending;
  std::string envelope;
};

gboolean answer_queued(gpointer data) {
  auto* queued = static_cast<QueuedAnswer*>(data);
  queued->pending->answer(queued->envelope);
  return G_SOURCE_REMOVE;
}

void free_queued(gpointer data) { delete static_cast<QueuedAnswer*>(data); }

// Answers on the UI thread. While the loop runs, answers already arrive there; only when it is
// not running (shutting down) may GLib hand the default context to a worker, and then the answer
// waits for a loop that will not come.
void deliver(const std::shared_ptr<PendingReply>& pending, const std::string& envelope) {
  if (g_thread_self() == ui_thread) {
    pending->answer(envelope);
  } else {
    g_idle_add_full(G_PRIORITY_DEFAULT, answer_queued, new QueuedAnswer{pending, envelope}, free_queued);
  }
}

constexpr const char* kInvalidRequest = "invalid request: expected {\"cmd\": text, \"args\": object}";

// Reads the call from the message, which the page's entry point sends as JSON text.
Result<PageCall> read_message(JSCValue* message) {
  if (!jsc_value_is_string(message)) return fail(kInvalidRequest);
  char* raw = jsc_value_to_string(message);
  std::string text = raw ? raw : "";
  g_free(raw);
  return read_page_call(text, {kInvalidRequest, kInvalidRequest});
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* shell = static_cast<ShellContext*>(data);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  auto responder = std::make_shared<Responder>([pending](const std::string& envelope) { deliver(pending, envelope); });

  if (!shell->view || !is_app_uri(webkit_web_view_get_uri(shell->view))) {
    responder->reject("commands are only accepted from the application's own pages");
    return TRUE;
  }
  auto call = read_message(message);
  if (!call) {
    responder->reject(call.error());
    return TRUE;
  }
  try {
    handle_page_request(Request{std::move(call.value().cmd), std::move(call.value().args), responder}, *shell->app);
  } catch (const std::exception& e) {  // never into GLib's C frames
    responder->reject(std::string("internal error: ") + e.what());
  } catch (...) {
    responder->reject("internal error: the command failed");
  }
  return TRUE;
}

}  // namespace

void install_script_bridge(WebKitUserContentManager* content, ShellContext* shell) {
  ui_thread = g_thread_self();
  g_signal_connect(content, "script-message-with-reply-received::tessary", G_CALLBACK(on_message), shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, nullptr);
  WebKitUserScript* script =
      webkit_user_script_new(desktop_entry_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace tessary
