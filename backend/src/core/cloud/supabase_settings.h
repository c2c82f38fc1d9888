// The cloud project's settings, read afresh from the .env files for every cloud command.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "result.h"

namespace tessary {

// The one answer for every unusable setting.
inline constexpr const char* kCloudNotConfiguredText =
    "Cloud sync not configured. Add SUPABASE_URL and SUPABASE_ANON_KEY to .env (see DEVELOPER-CLOUD-SETUP.txt).";

// Held only while one command runs. The key never goes to the page, a log or an error text.
struct SupabaseSettings {
  // SUPABASE_URL, trimmed, every trailing "/" removed (those of a bare "https://" excepted);
  // begins with "https://".
  std::string url;
  // SUPABASE_ANON_KEY (when set at all, even blank), else SUPABASE_SERVICE_ROLE_KEY; trimmed.
  std::string key;
};

// Loads the .env files (with the resource folder as the given folder), then reads the settings.
// Usable only when the url is at least 8 bytes, begins with "https://" and does not hold
// "YOUR_PROJECT", and the key is not empty and does not hold "YOUR_". Otherwise fails with
// kCloudNotConfiguredText.
Result<SupabaseSettings> load_supabase_settings(const std::optional<std::filesystem::path>& resource_folder);

// The same checks on values already in the settings store (no file is read).
Result<SupabaseSettings> read_supabase_settings();

// A setting as text: nothing when the key is absent or its value is not valid UTF-8.
std::optional<std::string> read_text_setting(const std::string& key);

}  // namespace tessary
