// The built-in calls ("plugin:…"): application version, URL opener and SQL bridge.
#pragma once

#include "app/app_services.h"
#include "ipc/request.h"

namespace tessary {

// Answers the request exactly once. A name the window's capability does not list is refused
// and nothing runs.
void handle_builtin(Request request, AppServices& app);

}  // namespace tessary
