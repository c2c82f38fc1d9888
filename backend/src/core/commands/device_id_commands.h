// get_or_create_device_id: the installation's device id (see sync/device_id.h). Runs inline, so
// two calls never overlap: the first creates the file and every later one reads it.
#pragma once

#include <vector>

#include "ipc/command.h"

namespace tessary {

std::vector<CommandSpec> device_id_commands();

}  // namespace tessary
