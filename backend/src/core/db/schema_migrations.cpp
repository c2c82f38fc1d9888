// TEMPORARY placeholder until the migrations land; replaced wholesale.
#include "db/schema_migrations.h"

namespace tessary {
std::vector<SchemaMigration> school_schema_migrations() { return {}; }
}  // namespace tessary
