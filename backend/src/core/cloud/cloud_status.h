// The two status records the page asks for: is the cloud usable, and is an encryption key
// configured.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "json.h"

namespace tessary {

// Answered when the settings are usable. No request is made: it says the settings are usable,
// not that the project answers.
inline constexpr const char* kCloudConnectedText =
    "Cloud: Connected \u2014 backups go to the encrypted cloud vault and rows sync through Supabase.";

// The smallest CLOUD_ENCRYPTION_KEY, in bytes of its UTF-8 form, that counts as configured.
inline constexpr std::size_t kMinCloudEncryptionKeyBytes = 8;

struct SupabaseSyncStatus {
  bool configured = false;
  std::string message;
};

struct CloudEncryptionStatus {
  bool configured = false;
  // The trimmed key; nothing when not configured.
  std::optional<std::string> key;
};

// Never fails: unusable settings give {configured: false, message: the not-configured text}.
SupabaseSyncStatus supabase_sync_status(const std::optional<std::filesystem::path>& resource_folder);

// Loads the .env files, then reads CLOUD_ENCRYPTION_KEY. Never fails: an unset, blank or short
// key gives {configured: false, key: nothing}.
CloudEncryptionStatus cloud_encryption_status(const std::optional<std::filesystem::path>& resource_folder);

// {"configured":…,"message":…}, members in that order.
Json serialize_supabase_sync_status(const SupabaseSyncStatus& status);
// {"configured":…,"key":…}, members in that order; a missing key is null.
Json serialize_cloud_encryption_status(const CloudEncryptionStatus& status);

}  // namespace tessary
