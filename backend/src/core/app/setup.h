// The setup step the shell runs once, on the main thread, before the page's first request.
#pragma once

#include "app/app_services.h"

namespace tessary {

// Loads the .env files, removes the temporary files a killed write left in the data and backup
// folders, and repairs an existing tessary.db. Always succeeds: failures inside are
// ignored so the start is never stopped.
void setup_application(const AppServices& app);

}  // namespace tessary
