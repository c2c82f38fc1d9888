/*
 * Sends batches of sync records to the cloud and reads a school's records back. Both commands load
 * the settings and settle their arguments first, then do the network work inside
 * run_blocking_work. An upload posts the whole batch to the main table and, only once that has
 * succeeded, posts the copies that sync_mirror_batches groups by mirror table, over the same
 * session. A fetch builds its query with sync_records_fetch_path and answers the parsed array.
 */
#include "commands/sync_record_commands.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "cloud/blocking_work.h"
#include "cloud/json_array_body.h"
#include "cloud/mirror_tables.h"
#include "cloud/percent_encode.h"
#include "cloud/supabase_rest.h"
#include "text/unicode_text.h"

namespace tessary {

namespace {

const SupabaseErrorTexts kUpsertTexts{"Supabase sync upsert failed: ", "Supabase sync upsert HTTP "};

// Gives an empty string when the record is not an object or its table_name is missing or not text,
// so one odd record does not stop the rest of the batch.
std::string record_table_name(const Json& record) {
  if (!record.is_object()) return {};
  auto it = record.find("table_name");
  if (it == record.end() || !it->is_string()) return {};
  return std::string(trim_white_space(it->get_ref<const std::string&>()));
}

CommandResult upsert_sync_records(const Json& args, AppServices& app) {
  auto settings = load_supabase_settings(app.resource_dir());
  if (!settings) return fail(settings.error());
  const Json& records = args.at("records");
  // An empty batch succeeds without opening a connection, but only after the settings check, so an
  // unconfigured cloud still fails.
  if (records.empty()) return Json("ok");

  return run_blocking_work("Supabase sync task failed: ", [&]() -> CommandResult {
    // One connection for the batch and its mirror posts.
    auto session = SupabaseSession::open(std::move(settings).value());
    if (!session) return fail(session.error());
    // The key needs table_name because rows of different tables share this one. A mirror row
    // carries no table_name, so the mirror posts use the other two columns.
    auto sent = session.value().send_expecting_success(
        supabase_upsert(kSyncRecordsTable, "school_code,table_name,row_key", dump_json(records)), kUpsertTexts);
    if (!sent) return fail(sent.error());

    // The mirrors are a convenience copy: their failures never reach the page.
    for (const auto& [mirror, rows] : sync_mirror_batches(records)) {
      (void)session.value().send(supabase_upsert(mirror, "school_code,row_key", dump_json(rows)), kUpsertTexts);
    }
    return Json("ok");
  });
}

CommandResult fetch_sync_records(const Json& args, AppServices& app) {
  auto settings = load_supabase_settings(app.resource_dir());
  if (!settings) return fail(settings.error());
  std::string school_code(trim_white_space(args.at("schoolCode").get<std::string>()));
  if (school_code.empty()) return fail("school_code required");
  std::string since;
  // A missing, null or blank "since" leaves the string empty, which drops the time filter and
  // fetches all of the school's records.
  if (auto it = args.find("since"); it != args.end() && it->is_string()) {
    since = std::string(trim_white_space(it->get_ref<const std::string&>()));
  }

  return run_blocking_work("Supabase sync fetch failed: ", [&]() -> CommandResult {
    auto body = supabase_rest_request(settings.value(), sync_records_fetch_path(school_code, since));
    if (!body) return fail(body.error());
    auto records = parse_json_array_body(body.value(), "Invalid sync JSON: ");
    if (!records) return fail(records.error());
    return std::move(records).value();
  });
}

}  // namespace

Json sync_mirror_row(const Json& record) {
  // The default stands in only for a missing key. A key that is present with null is copied as
  // null, so "deleted": null does not become 0.
  auto copy = [&](const char* key, Json absent) -> Json {
    if (!record.is_object()) return absent;
    auto it = record.find(key);
    return it == record.end() ? absent : *it;
  };
  return Json{{"school_code", copy("school_code", nullptr)}, {"row_key", copy("row_key", nullptr)},
              {"device_id", copy("device_id", nullptr)},     {"payload_cipher", copy("payload_cipher", nullptr)},
              {"deleted", copy("deleted", 0)},               {"updated_at", copy("updated_at", nullptr)}};
}

std::vector<std::pair<std::string, Json>> sync_mirror_batches(const Json& records) {
  std::vector<std::pair<std::string, Json>> batches;
  for (const Json& record : records) {
    auto mirror = mirror_table_for(record_table_name(record));
    if (!mirror) continue;
    auto batch = std::find_if(batches.begin(), batches.end(), [&](const auto& b) { return b.first == *mirror; });
    // Inserting may move the vector's storage, so the iterator is taken again from insert.
    if (batch == batches.end()) batch = batches.insert(batches.end(), {*mirror, Json::array()});
    Json row = sync_mirror_row(record);
    // One upsert may not name a row twice: a later record of the same row replaces the earlier,
    // as a later single post would have.
    Json& rows = batch->second;
    // Absent keys were filled with null, and nulls compare equal, so two records lacking both keys
    // count as the same row.
    auto same = std::find_if(rows.begin(), rows.end(), [&](const Json& r) {
      return r["school_code"] == row["school_code"] && r["row_key"] == row["row_key"];
    });
    // The replacement goes to the end instead of the old place: rows r1, r2 followed by a new r1
    // become r2, r1.
    if (same != rows.end()) rows.erase(same);
    rows.push_back(std::move(row));
  }
  return batches;
}

std::string sync_records_fetch_path(const std::string& school_code, const std::string& since) {
  std::string path = std::string(kSyncRecordsTable) + "?school_code=eq." + percent_encode_query_value(school_code) +
                     "&select=school_code,table_name,row_key,device_id,payload_cipher,deleted,updated_at"
                     "&order=updated_at.asc";
  // "gt" is strictly later: a record stamped exactly at "since" is not returned. Encoding matters
  // here because a plain "+" in a time zone offset can be read as a space in a query.
  if (!since.empty()) path += "&updated_at=gt." + percent_encode_query_value(since);
  return path;
}

std::vector<CommandSpec> sync_record_commands() {
  return {
      {"supabase_upsert_sync_records", RunMode::Task, {{"records", ArgKind::List}}, upsert_sync_records},
      {"supabase_fetch_sync_records",
       RunMode::Task,
       {{"schoolCode", ArgKind::Text}, {"since", ArgKind::OptionalText}},
       fetch_sync_records},
  };
}

}  // namespace tessary
