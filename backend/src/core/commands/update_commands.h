// fetch_remote_version_json and download_and_run_installer: the native side of self-update.
// Both reach the network and run on the task pool.
#pragma once

#include <vector>

#include "ipc/command.h"

namespace tessary {

std::vector<CommandSpec> update_commands();

}  // namespace tessary
