// hash_password and verify_password.
#pragma once

#include <vector>

#include "ipc/command.h"

namespace tessary {

std::vector<CommandSpec> password_commands();

}  // namespace tessary
