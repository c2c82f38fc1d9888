#include "harness/http_server.h"

#include <glib-unix.h>
#include <libsoup/soup.h>

#include <csignal>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "assets/asset_response.h"
#include "assets/asset_table.h"
#include "harness/bridge_entry_js.h"
#include "harness/bridge_guard.h"
#include "commands/backup_file_commands.h"
#include "commands/command_list.h"
#include "ipc/page_call.h"
#include "ipc/responder.h"

namespace tessary::harness {

namespace {

// The largest call the page makes is a backup file of the largest size, in Base64.
constexpr goffset kMaxBridgeBodyBytes = static_cast<goffset>(kMaxBackupFileBytes / 3 * 4 + (1 << 20));

const PageCallWording kBridgeCallWording = {"invalid bridge request", "invalid bridge request"};

void write_response(SoupServerMessage* msg, const AssetResponse& r) {
  soup_server_message_set_status(msg, static_cast<guint>(r.status), r.reason.c_str());
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  for (const auto& [name, value] : r.headers) {
    if (name != "Content-Type") soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  soup_server_message_set_response(msg, r.content_type.c_str(), SOUP_MEMORY_COPY, r.body.data(), r.body.size());
}

// Bridge calls whose HTTP exchange has not finished. Main context only. Each call is answered
// exactly once: the first envelope is written, later ones and answers for a request the client
// gave up on are dropped.
class PendingCalls {
 public:
  explicit PendingCalls(std::string csp) : csp_(std::move(csp)) {}
  ~PendingCalls() {
    for (auto& [id, call] : calls_) g_object_unref(call.msg);
  }

  std::uint64_t add(SoupServerMessage* msg) {
    const std::uint64_t id = next_id_++;
    calls_.emplace(id, Call{SOUP_SERVER_MESSAGE(g_object_ref(msg))});
    return id;
  }

  // Holds the HTTP answer back until the call's envelope comes (task commands answer later).
  void pause_unless_answered(std::uint64_t id) {
    auto it = calls_.find(id);
    if (it == calls_.end() || it->second.answered) return;
    soup_server_message_pause(it->second.msg);
    it->second.paused = true;
  }

  void answer(std::uint64_t id, const std::string& envelope) {
    auto it = calls_.find(id);
    if (it == calls_.end() || it->second.answered) return;
    Call& call = it->second;
    call.answered = true;
    write_response(call.msg, make_asset_response(200, "OK", "application/json", envelope, csp_));
    if (call.paused) soup_server_message_unpause(call.msg);
  }

  // The exchange ended: the answer was written, or the client went away.
  void finished(SoupServerMessage* msg) {
    for (auto it = calls_.begin(); it != calls_.end(); ++it) {
      if (it->second.msg != msg) continue;
      g_object_unref(it->second.msg);
      calls_.erase(it);
      return;
    }
  }

  bool empty() const { return calls_.empty(); }

 private:
  struct Call {
    SoupServerMessage* msg;
    bool paused = false;
    bool answered = false;
  };
  std::string csp_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Call> calls_;
};

struct HttpBridge {
  HarnessRuntime& runtime;
  std::string csp;
  BridgeGuard guard;
  GMainLoop* loop;
  std::shared_ptr<PendingCalls> calls;
  std::optional<int> exit_code;  // set once a command ends the program

  void quit_when_idle() {
    if (exit_code && calls->empty()) g_main_loop_quit(loop);
  }
};

AssetResponse refused(int status, const char* reason, const std::string& csp) {
  return make_asset_response(status, reason, "text/plain", reason, csp);
}

void handle_bridge_call(HttpBridge& bridge, SoupServerMessage* msg) {
  // The method, Origin, token and length were checked before the body was read.
  const std::string& csp = bridge.csp;
  GBytes* bytes = soup_message_body_flatten(soup_server_message_get_request_body(msg));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  const std::string_view text(data ? data : "", size);
  auto call = read_page_call(text, kBridgeCallWording);
  g_bytes_unref(bytes);
  if (!call) {
    return write_response(msg, make_asset_response(400, "Bad Request", "application/json",
                                                   Responder::envelope_error(call.error()), csp));
  }

  const std::uint64_t id = bridge.calls->add(msg);
  std::weak_ptr<PendingCalls> calls = bridge.calls;
  auto responder = std::make_shared<Responder>([calls, id](const std::string& envelope) {
    if (auto live = calls.lock()) live->answer(id, envelope);
  });
  handle_page_request(Request{std::move(call.value().cmd), std::move(call.value().args), std::move(responder)},
                      bridge.runtime.services());
  bridge.calls->pause_unless_answered(id);
}

std::vector<std::string> host_headers(SoupMessageHeaders* headers) {
  std::vector<std::string> hosts;
  soup_message_headers_foreach(
      headers,
      [](const char* name, const char* value, gpointer data) {
        if (g_ascii_strcasecmp(name, "Host") == 0) static_cast<std::vector<std::string>*>(data)->emplace_back(value);
      },
      &hosts);
  return hosts;
}

// "host:port" of the request's target: taken from Host for the usual "/path" form, from the
// target itself for a request line that names a whole address.
std::string target_authority(SoupServerMessage* msg) {
  GUri* uri = soup_server_message_get_uri(msg);
  if (!uri || !g_uri_get_host(uri)) return {};
  return std::string(g_uri_get_host(uri)) + ":" + std::to_string(g_uri_get_port(uri));
}

// Refuses before the body is read. The server would otherwise answer only after reading the
// whole announced body, so the connection is taken over, the answer written and the connection
// closed; whatever body was on its way is never read.
void refuse_early(SoupServerMessage* msg, const AssetResponse& r) {
  std::string answer = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n";
  answer += "Content-Type: " + r.content_type + "\r\n";
  for (const auto& [name, value] : r.headers) {
    if (name != "Content-Type") answer += name + ": " + value + "\r\n";
  }
  answer += "Content-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
  GIOStream* stream = soup_server_message_steal_connection(msg);
  if (!stream) return;
  (void)g_output_stream_write_all(g_io_stream_get_output_stream(stream), answer.data(), answer.size(), nullptr,
                                  nullptr, nullptr);
  (void)g_io_stream_close(stream, nullptr, nullptr);
  g_object_unref(stream);
}

// Runs once the request line and headers are in, before any body: a request for another host,
// and a bridge call without this run's Origin, token and a stated length within the cap, are
// answered here, so no body of theirs is ever read into memory.
void check_before_body(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
  auto& bridge = *static_cast<HttpBridge*>(data);
  const std::string& csp = bridge.csp;
  SoupMessageHeaders* request_headers = soup_server_message_get_request_headers(msg);
  if (!bridge.guard.request_allowed(host_headers(request_headers), target_authority(msg))) {
    return refuse_early(msg, refused(403, "Forbidden", csp));
  }
  if (std::string_view(path) != kBridgeEndpointPath) return;
  if (std::string_view(soup_server_message_get_method(msg)) != "POST") {
    AssetResponse r = refused(405, "Method Not Allowed", csp);
    r.headers.emplace_back("Allow", "POST");
    return refuse_early(msg, r);
  }
  if (!bridge.guard.call_allowed(soup_message_headers_get_one(request_headers, "Origin"),
                                 soup_message_headers_get_one(request_headers, kBridgeTokenHeader))) {
    return refuse_early(msg, refused(403, "Forbidden", csp));
  }
  if (soup_message_headers_get_encoding(request_headers) != SOUP_ENCODING_CONTENT_LENGTH) {
    return refuse_early(msg, refused(411, "Length Required", csp));
  }
  if (soup_message_headers_get_content_length(request_headers) > kMaxBridgeBodyBytes) {
    return refuse_early(msg, refused(413, "Content Too Large", csp));
  }
}

void handle_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
  auto& bridge = *static_cast<HttpBridge*>(data);
  const std::string& csp = bridge.csp;
  const std::string_view route = path;
  if (route == kBridgeEndpointPath) return handle_bridge_call(bridge, msg);

  const std::string_view method = soup_server_message_get_method(msg);
  if (method != "GET" && method != "HEAD") {
    AssetResponse r = refused(405, "Method Not Allowed", csp);
    r.headers.emplace_back("Allow", "GET, HEAD");
    return write_response(msg, r);
  }
  if (route == kBridgeEntryPath) {
    return write_response(msg, make_asset_response(200, "OK", "text/javascript", bridge_entry_script(), csp));
  }
  AssetResponse r = serve_asset(route, csp);
  const EmbeddedAsset* asset = find_asset(route);
  if (r.status == 200 && asset && std::string_view(asset->key) == "/index.html") {
    r.body = with_bridge_entry(std::move(r.body), bridge.guard.token());
  }
  write_response(msg, r);
}

void on_exchange_end(SoupServer*, SoupServerMessage* msg, gpointer data) {
  auto& bridge = *static_cast<HttpBridge*>(data);
  bridge.calls->finished(msg);
  bridge.quit_when_idle();
}

gboolean on_stop_signal(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

// The port the server actually listens on; 0 when it cannot be told.
int listening_port(SoupServer* server) {
  int port = 0;
  GSList* uris = soup_server_get_uris(server);
  if (uris) port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return port;
}

}  // namespace

int run_http_server(HarnessRuntime& runtime, int port, std::FILE* url_out) {
  auto token = random_token();
  if (!token) {
    std::fprintf(stderr, "tessary-harness: %s\n", token.error().c_str());
    return 1;
  }
  SoupServer* server = soup_server_new(nullptr, nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(server, static_cast<guint>(port), SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::fprintf(stderr, "tessary-harness: cannot listen on 127.0.0.1:%d: %s\n", port, error->message);
    g_error_free(error);
    g_object_unref(server);
    return 1;
  }
  const std::string authority = "127.0.0.1:" + std::to_string(listening_port(server));

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  const std::string csp = runtime.services().config.content_security_policy;
  HttpBridge bridge{runtime, csp, BridgeGuard(token.value(), authority), loop,
                    std::make_shared<PendingCalls>(csp), std::nullopt};
  runtime.on_exit_request([&bridge, &runtime] {
    bridge.exit_code = runtime.exit_requested();
    bridge.quit_when_idle();
  });
  soup_server_add_early_handler(server, nullptr, check_before_body, &bridge, nullptr);
  soup_server_add_handler(server, nullptr, handle_request, &bridge, nullptr);
  g_signal_connect(server, "request-finished", G_CALLBACK(on_exchange_end), &bridge);
  g_signal_connect(server, "request-aborted", G_CALLBACK(on_exchange_end), &bridge);
  const guint term = g_unix_signal_add(SIGTERM, on_stop_signal, loop);
  const guint interrupt = g_unix_signal_add(SIGINT, on_stop_signal, loop);

  std::fprintf(url_out, "http://%s/\n", authority.c_str());
  std::fflush(url_out);
  g_main_loop_run(loop);

  g_source_remove(term);
  g_source_remove(interrupt);
  runtime.on_exit_request(nullptr);
  soup_server_disconnect(server);
  g_signal_handlers_disconnect_by_data(server, &bridge);
  g_object_unref(server);
  g_main_loop_unref(loop);
  return bridge.exit_code.value_or(0);
}

}  // namespace tessary::harness
