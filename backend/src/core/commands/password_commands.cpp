// TEMPORARY placeholder until the password commands land; replaced wholesale.
#include "commands/password_commands.h"

namespace tessary {
std::vector<CommandSpec> password_commands() { return {}; }
}  // namespace tessary
