#include "ipc/builtins.h"

#include "ipc/args.h"
#include "ipc/capability.h"
#include "platform/url_opener.h"
#include "sql/sql_bridge.h"

namespace tessary {

namespace {

constexpr const char* kSqlPrefix = "plugin:sql|";

void open_url(Request& request, AppServices& app) {
  auto url = read_text(request.args, request.cmd, "url");
  if (!url) return request.responder->reject(url.error());
  if (!opener_url_in_scope(app.config.capability.opener_scope, url.value())) {
    return request.responder->reject("Not allowed to open url " + url.value());
  }
  if (!app.opener) return request.responder->reject("no URL opener is available");
  auto opened = app.opener->open_url(url.value());
  if (!opened) return request.responder->reject(opened.error());
  request.responder->resolve(nullptr);
}

void reveal_item(Request& request, AppServices& app) {
  auto path = read_text(request.args, request.cmd, "path");
  if (!path) return request.responder->reject(path.error());
  if (!app.opener) return request.responder->reject("no URL opener is available");
  auto shown = app.opener->reveal_item_in_dir(path.value());
  if (!shown) return request.responder->reject(shown.error());
  request.responder->resolve(nullptr);
}

}  // namespace

void handle_builtin(Request request, AppServices& app) {
  const std::string& name = request.cmd;
  if (!capability_allows(app.config.capability, name)) {
    request.responder->reject("Command " + name + " not allowed by the window's capability");
    return;
  }
  if (name == "plugin:app|version") {
    request.responder->resolve(app.config.version);
  } else if (name == "plugin:opener|open_url") {
    open_url(request, app);
  } else if (name == "plugin:opener|reveal_item_in_dir") {
    reveal_item(request, app);
  } else if (name.rfind(kSqlPrefix, 0) == 0 && app.sql) {
    app.sql->handle(name.substr(std::string(kSqlPrefix).size()), request.args, request.responder);
  } else {
    request.responder->reject("Command " + name + " not found");
  }
}

}  // namespace tessary
