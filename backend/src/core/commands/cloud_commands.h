// supabase_sync_status and get_cloud_encryption_status: what the page may learn about the cloud
// settings. The Supabase key never reaches the page.
#pragma once

#include <vector>

#include "ipc/command.h"

namespace tessary {

std::vector<CommandSpec> cloud_commands();

}  // namespace tessary
