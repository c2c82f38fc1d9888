// Builds the application configuration on a short-lived thread with a large stack.
#pragma once

#include "app/app_config.h"
#include "result.h"

namespace tessary {

inline constexpr std::size_t kConfigThreadStackBytes = 8 * 1024 * 1024;

// Runs build_app_context on its own thread with an 8 MiB stack and waits for it. Fails with the
// whole line to print: "unable to create thread with 8MiB stack: <system error>" when the thread
// cannot be started, or a line saying the generated configuration failed during creation.
Result<AppConfig> build_app_context_on_large_stack();

}  // namespace tessary
