// Settles one page call exactly once with the bridge envelope
// {"ok":true,"value":…} / {"ok":false,"error":"…"}.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "json.h"
#include "result.h"

namespace tessary {

class Responder {
 public:
  // Receives the envelope's JSON text. Called at once when the settling thread owns GLib's
  // default context, else queued to that context, so it always runs on the thread iterating the
  // main loop and shells may touch UI objects in it.
  using Deliver = std::function<void(const std::string& envelope_json)>;

  explicit Responder(Deliver deliver);
  // A call dropped without an answer (a task lost at shutdown, a bug) is still answered, so no
  // page promise is left pending.
  ~Responder();

  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  void resolve(Json value);
  void reject(std::string text);
  void settle(Result<Json> result);
  bool settled() const { return settled_.load(); }

  static std::string envelope_ok(const Json& value);
  static std::string envelope_error(const std::string& text);

 private:
  void send(std::string envelope);

  Deliver deliver_;
  std::atomic<bool> settled_{false};
};

using ResponderPtr = std::shared_ptr<Responder>;

}  // namespace tessary
