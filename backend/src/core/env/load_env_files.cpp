// TEMPORARY placeholder until the settings loader lands; replaced wholesale.
#include "env/load_env_files.h"

namespace tessary {
void load_env_files(const std::optional<std::filesystem::path>&) {}
}  // namespace tessary
