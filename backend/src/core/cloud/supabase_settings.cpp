#include "cloud/supabase_settings.h"

#include "env/load_env_files.h"
#include "platform/env_store.h"
#include "text/unicode_text.h"

namespace tessary {

std::optional<std::string> read_text_setting(const std::string& key) {
  auto value = EnvStore::instance().get(key);
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

Result<SupabaseSettings> read_supabase_settings() {
  std::string url(trim_white_space(read_text_setting("SUPABASE_URL").value_or("")));
  // Trailing slashes go, but never into the scheme's own: "https://" alone stays configured (only
  // the prefix and the length are checked) and its requests then fail.
  while (url.ends_with('/') && url != "https://") url.pop_back();

  // A blank anon key still counts as set: the service-role key is only a fallback for a file
  // that never names the anon key.
  auto anon = read_text_setting("SUPABASE_ANON_KEY");
  std::string raw_key = anon ? *anon : read_text_setting("SUPABASE_SERVICE_ROLE_KEY").value_or("");
  std::string key(trim_white_space(raw_key));

  const bool usable = url.size() >= 8 && !key.empty() && url.starts_with("https://") &&
                      url.find("YOUR_PROJECT") == std::string::npos && key.find("YOUR_") == std::string::npos;
  if (!usable) return fail(kCloudNotConfiguredText);
  return SupabaseSettings{std::move(url), std::move(key)};
}

Result<SupabaseSettings> load_supabase_settings(const std::optional<std::filesystem::path>& resource_folder) {
  load_env_files(resource_folder);
  return read_supabase_settings();
}

}  // namespace tessary
