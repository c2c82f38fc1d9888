#include "ipc/responder.h"

#include <glib.h>

namespace tessary {

namespace {

struct Delivery {
  Responder::Deliver deliver;
  std::string envelope;
};

gboolean run_delivery(gpointer data) {
  auto* d = static_cast<Delivery*>(data);
  if (d->deliver) d->deliver(d->envelope);
  return G_SOURCE_REMOVE;
}

void free_delivery(gpointer data) { delete static_cast<Delivery*>(data); }

}  // namespace

Responder::Responder(Deliver deliver) : deliver_(std::move(deliver)) {}

Responder::~Responder() {
  if (!settled_.load()) send(envelope_error("internal error: command ended without an answer"));
}

std::string Responder::envelope_ok(const Json& value) {
  // Written around the value, never copying it into a new document: an answer may be large.
  std::string envelope = "{\"ok\":true,\"value\":";
  append_json(value, envelope);
  envelope += '}';
  return envelope;
}

std::string Responder::envelope_error(const std::string& text) {
  Json env = Json::object();
  env["ok"] = false;
  env["error"] = text;
  return dump_json(env);
}

void Responder::resolve(Json value) { send(envelope_ok(value)); }

void Responder::reject(std::string text) { send(envelope_error(text)); }

void Responder::settle(Result<Json> result) {
  if (result.ok()) {
    resolve(std::move(result).value());
  } else {
    reject(result.error());
  }
}

void Responder::send(std::string envelope) {
  if (settled_.exchange(true)) return;  // the first answer wins; later ones are dropped
  auto* delivery = new Delivery{deliver_, std::move(envelope)};
  GMainContext* main_context = g_main_context_default();
  if (g_main_context_is_owner(main_context)) {
    run_delivery(delivery);
    free_delivery(delivery);
    return;
  }
  // Always queued, never run on the calling thread: g_main_context_invoke would let a worker
  // acquire an idle main context and touch UI objects from the wrong thread.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_delivery, delivery, free_delivery);
  g_source_attach(source, main_context);
  g_source_unref(source);
}

}  // namespace tessary
