// The encrypted row sync's cloud side: supabase_upsert_sync_records stores a batch of records in
// `tessary_sync_records` and copies each into its table's mirror; supabase_fetch_sync_records
// reads a school's records back. Payloads are ciphertext and pass through untouched.
#pragma once

#include <vector>

#include "ipc/command.h"
#include "json.h"

namespace tessary {

inline constexpr const char* kSyncRecordsTable = "tessary_sync_records";

std::vector<CommandSpec> sync_record_commands();

// The mirror copy of a record: school_code, row_key, device_id, payload_cipher and updated_at
// copied (null when absent), deleted copied (0 when absent); no table_name.
Json sync_mirror_row(const Json& record);

// The table and query of the read of a school's records since a time (blank: all), oldest
// first, with both values percent-encoded.
std::string sync_records_fetch_path(const std::string& school_code, const std::string& since);

}  // namespace tessary
