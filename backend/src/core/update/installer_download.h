// Downloading an installer from the update site and checking it against its manifest.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "result.h"

namespace tessary {

inline constexpr std::uint64_t kMinimumInstallerBytes = 64000;
inline constexpr int kInstallerMaxRedirects = 10;

struct InstallerDownloadLimits {
  // For the whole download, redirects included.
  std::chrono::milliseconds timeout{std::chrono::seconds(600)};
  // The body streams to disk, so the cap bounds the disk, not memory.
  std::uint64_t max_bytes = std::uint64_t(2) * 1024 * 1024 * 1024;
};

struct DownloadedInstaller {
  std::filesystem::path path;
  // Lower-case hexadecimal, equal (ignoring case) to the manifest's digest.
  std::string sha256;
};

// GETs `url` (which the caller has checked is on the update site of `host`) with
// "Cache-Control: no-cache", following at most 10 redirects, each only to an address on the
// same update site, and streams the body to a temporary file in the private temporary folder
// while hashing it. Only a body of at least 64,000 bytes whose SHA-256 matches
// `expected_sha256` (compared ignoring ASCII case) is renamed to
// <temp>/Tessary-Update-<safe version>.exe and re-checked; on any failure the temporary file is
// removed and an earlier installer of that name stays as it was.
//
// Fails with the first of: the texts of update_temp_dir and validate_installer_target_path,
// "HTTP client error: <cause>", "Download failed: <cause>" (not sent, time-out, a redirect that
// is not allowed, larger than the cap), "Download HTTP <status>", "Failed to read download
// body: <cause>", "Download too small (<n> bytes) — not a valid installer", "Installer SHA-256
// mismatch.\nExpected: <expected>\nGot: <computed>", "Failed to write installer: <cause>", and
// the texts of verify_installer_file. Blocks; run it on a worker thread.
Result<DownloadedInstaller> download_installer(const std::string& url, const std::string& host,
                                               const std::string& expected_sha256, const std::string& version,
                                               const InstallerDownloadLimits& limits = {});

}  // namespace tessary
