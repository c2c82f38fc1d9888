/*
 * Stores a ciphertext in the cloud under a school code and a kind, and reads it back. Both
 * commands load the settings, trim and check their arguments, and only then start the network work
 * inside run_blocking_work, so a refused argument costs no connection. The ciphertext is never
 * decoded here; apart from trimming, it passes through as given.
 */
#include "commands/vault_commands.h"

#include <string_view>

#include "cloud/blocking_work.h"
#include "cloud/json_array_body.h"
#include "cloud/percent_encode.h"
#include "cloud/supabase_rest.h"
#include "text/unicode_text.h"

namespace tessary {

namespace {

constexpr const char* kUpsertCommand = "supabase_upsert_vault";
constexpr const char* kFetchCommand = "supabase_fetch_vault";
constexpr const char* kTaskFailed = "Supabase vault task failed: ";

std::string trimmed(std::string_view text) { return std::string(trim_white_space(text)); }

// Settings come first: with the cloud unusable, every call answers the not-configured text,
// whatever its arguments hold.
CommandResult upsert_vault(const Json& args, AppServices& app) {
  auto settings = load_supabase_settings(app.resource_dir());
  if (!settings) return fail(settings.error());

  // at() and get() throw on a missing key or a value that is not text, so these lines rely on the
  // dispatcher having checked the arguments listed in vault_commands.
  std::string school_code = trimmed(args.at("schoolCode").get<std::string>());
  std::string kind = trimmed(args.at("kind").get<std::string>());
  std::string ciphertext = trimmed(args.at("ciphertext").get<std::string>());
  std::string format = trimmed(args.at("format").get<std::string>());
  // A blank format gets the default before the required fields are checked, which is why the error
  // below does not name it.
  if (format.empty()) format = kVaultDefaultFormat;
  if (school_code.empty() || kind.empty() || ciphertext.empty()) {
    return fail("school_code, kind, and ciphertext are required");
  }
  // Compared exactly after trimming, so "Full_Backup" is refused.
  if (kind != "full_backup" && kind != "settings_snapshot") {
    return fail("kind must be full_backup or settings_snapshot");
  }

  return run_blocking_work(kTaskFailed, [&]() -> CommandResult {
    // Taken before ciphertext is moved into the row, after which its size could no longer be
    // relied on. It counts the bytes of the trimmed text: " QUJD " gives 4.
    const auto byte_length = ciphertext.size();
    Json row = {{"school_code", school_code},
                {"kind", kind},
                {"ciphertext", std::move(ciphertext)},
                {"format", format},
                {"byte_length", byte_length}};
    auto session = SupabaseSession::open(std::move(settings).value());
    if (!session) return fail(session.error());
    // School code and kind together form the key, so a school has one row per kind and a repeated
    // upload updates that row.
    auto sent = session.value().send_expecting_success(
        supabase_upsert(kVaultTable, "school_code,kind", dump_json(row)),
        {"Supabase vault upsert failed: ", "Supabase vault upsert HTTP "});
    if (!sent) return fail(sent.error());
    return Json("ok");
  });
}

// A blank kind means "full_backup" here, while upsert_vault refuses it. A blank school code fails
// in both.
CommandResult fetch_vault(const Json& args, AppServices& app) {
  auto settings = load_supabase_settings(app.resource_dir());
  if (!settings) return fail(settings.error());

  std::string school_code = trimmed(args.at("schoolCode").get<std::string>());
  std::string kind = trimmed(args.at("kind").get<std::string>());
  if (school_code.empty()) return fail("school_code required");
  // Any other kind is read as given; only the upload is limited to the two known kinds.
  if (kind.empty()) kind = "full_backup";

  return run_blocking_work(kTaskFailed, [&]() -> CommandResult {
    // Both values come from the page, so they are encoded to keep characters such as "&" from
    // starting another query parameter.
    const std::string path = std::string(kVaultTable) + "?school_code=eq." + percent_encode_query_value(school_code) +
                             "&kind=eq." + percent_encode_query_value(kind) +
                             "&select=school_code,kind,ciphertext,format,updated_at,byte_length&limit=1";
    auto body = supabase_rest_request(settings.value(), path);
    if (!body) return fail(body.error());
    auto rows = parse_json_array_body(body.value(), "Invalid vault JSON: ");
    if (!rows) return fail(rows.error());
    // No stored row is a success with null, which lets the page tell "nothing saved yet" from a
    // failed read.
    if (rows.value().empty()) return Json(nullptr);
    // The service answers an array even for one row; the page gets the row itself.
    return std::move(rows.value().front());
  });
}

}  // namespace

// Both commands wait on the network, so they are listed as Task and not Inline.
std::vector<CommandSpec> vault_commands() {
  return {
      {kUpsertCommand,
       RunMode::Task,
       {{"schoolCode", ArgKind::Text}, {"kind", ArgKind::Text}, {"ciphertext", ArgKind::Text}, {"format", ArgKind::Text}},
       upsert_vault},
      {kFetchCommand, RunMode::Task, {{"schoolCode", ArgKind::Text}, {"kind", ArgKind::Text}}, fetch_vault},
  };
}

}  // namespace tessary
