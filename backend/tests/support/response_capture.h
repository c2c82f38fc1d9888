// Captures the envelope a Responder delivers, running the main context until it arrives.
#pragma once

#include <glib.h>

#include <memory>
#include <optional>
#include <string>

#include "ipc/responder.h"
#include "json.h"

namespace tessary::testing {

class ResponseCapture {
 public:
  ResponderPtr responder() {
    auto slot = slot_;
    return std::make_shared<Responder>([slot](const std::string& envelope) {
      ++slot->deliveries;
      slot->envelope = Json::parse(envelope);
    });
  }

  // The delivered envelope; an empty object when nothing arrived in time.
  Json wait(int timeout_ms = 20000) {
    gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    while (!slot_->envelope && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE), g_usleep(200);
    return slot_->envelope.value_or(Json::object());
  }

  int deliveries() const { return slot_->deliveries; }

 private:
  struct Slot {
    std::optional<Json> envelope;
    int deliveries = 0;
  };
  std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
};

inline Json ok_envelope(const Json& value) { return Json{{"ok", true}, {"value", value}}; }
inline Json error_envelope(const std::string& text) { return Json{{"ok", false}, {"error", text}}; }

}  // namespace tessary::testing
