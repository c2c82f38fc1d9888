// The encrypted row sync's cloud side: supabase_upsert_sync_records stores a batch of records in
// `tessary_sync_records` and copies them into their tables' mirrors (one post per mirror table);
// supabase_fetch_sync_records reads a school's records back. Payloads are ciphertext and pass
// through untouched.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ipc/command.h"
#include "json.h"

namespace tessary {

inline constexpr const char* kSyncRecordsTable = "tessary_sync_records";

std::vector<CommandSpec> sync_record_commands();

// The mirror copy of a record: school_code, row_key, device_id, payload_cipher and updated_at
// copied (null when absent), deleted copied (0 when absent); no table_name.
Json sync_mirror_row(const Json& record);

// A batch's mirror copies, one array per mirror table in the order each table first appears,
// rows in record order; a row named twice (same school_code and row_key) keeps its last copy.
// Records of tables without a mirror are left out.
std::vector<std::pair<std::string, Json>> sync_mirror_batches(const Json& records);

// The table and query of the read of a school's records since a time (blank: all), oldest
// first, with both values percent-encoded.
std::string sync_records_fetch_path(const std::string& school_code, const std::string& since);

}  // namespace tessary
