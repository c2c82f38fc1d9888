/*
 * Answers two status questions from local settings and renders the answers as JSON. Both load the
 * .env files before they read a setting.
 */
#include "cloud/cloud_status.h"

#include "cloud/supabase_settings.h"
#include "env/load_env_files.h"
#include "text/unicode_text.h"

namespace tessary {

SupabaseSyncStatus supabase_sync_status(const std::optional<std::filesystem::path>& resource_folder) {
  auto settings = load_supabase_settings(resource_folder);
  if (!settings) return {false, settings.error()};
  return {true, kCloudConnectedText};
}

CloudEncryptionStatus cloud_encryption_status(const std::optional<std::filesystem::path>& resource_folder) {
  load_env_files(resource_folder);
  std::string key(trim_white_space(read_text_setting("CLOUD_ENCRYPTION_KEY").value_or("")));
  // Measured after trimming and in bytes: four letters padded with four spaces are too short,
  // while "éééé" is eight bytes and passes.
  if (key.size() < kMinCloudEncryptionKeyBytes) return {false, std::nullopt};
  return {true, std::move(key)};
}

Json serialize_supabase_sync_status(const SupabaseSyncStatus& status) {
  Json out = Json::object();
  out["configured"] = status.configured;
  out["message"] = status.message;
  return out;
}

Json serialize_cloud_encryption_status(const CloudEncryptionStatus& status) {
  Json out = Json::object();
  out["configured"] = status.configured;
  // Both branches are wrapped in Json because the conditional needs a common type.
  out["key"] = status.key ? Json(*status.key) : Json(nullptr);
  return out;
}

}  // namespace tessary
