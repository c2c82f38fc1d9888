// TEMPORARY placeholder until the repair lands; replaced wholesale.
#include "db/repair.h"

namespace tessary {
Status repair_accountancy_schema(const std::filesystem::path&) { return ok_status(); }
}  // namespace tessary
