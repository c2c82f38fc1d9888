/*
 * Downloads an installer over a chain of checked redirects into a temporary file, hashing the
 * bytes as they arrive, and gives it its final name only after the size and SHA-256 checks pass.
 * Stream is the link between the HTTP client and the disk: the client hands it chunks, and it
 * feeds the file and the hash and keeps the cause when either fails. One deadline covers all hops,
 * and each hop starts with an emptied file and a reset hash. A return before the commit lets the
 * PartFile destructor remove the partial download.
 */
#include "update/installer_download.h"

#include <optional>
#include <utility>

#include "crypto/sha256.h"
#include "net/http_client.h"
#include "net/http_status.h"
#include "storage/part_file.h"
#include "text/unicode_text.h"
#include "update/installer_file.h"
#include "update/update_site.h"
#include "update/update_temp_dir.h"

namespace tessary {

namespace {

using Clock = std::chrono::steady_clock;

// The download's name until it is complete and checked.
constexpr const char* kInstallerPartPattern = ".Tessary-Update-XXXXXX.part";

bool is_followable_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What the body sink saw while streaming one answer to disk.
struct Stream {
  // Both pointers are borrowed from download_installer, whose file and hash must outlive the
  // Stream.
  PartFile* file = nullptr;
  Sha256* hash = nullptr;
  std::uint64_t bytes = 0;
  // Kept apart from hash_error because the client reports just that the sink refused; these two
  // tell a disk failure from a hashing failure.
  std::optional<std::string> write_error;
  std::optional<std::string> hash_error;

  // File, hash and count must go back to the start together, or the digest and the size would no
  // longer describe what is on disk.
  Status restart() {
    bytes = 0;
    if (auto emptied = file->restart(); !emptied) return emptied;
    return hash->reset();
  }

  // Returning false refuses the chunk. The count grows only once the chunk is both written and
  // hashed.
  bool take(std::string_view chunk) {
    if (auto written = file->write(chunk); !written) {
      write_error = written.error();
      return false;
    }
    if (auto hashed = hash->update(chunk); !hashed) {
      hash_error = hashed.error();
      return false;
    }
    bytes += chunk.size();
    return true;
  }
};

std::string too_large_text(std::uint64_t max_bytes) {
  constexpr std::uint64_t kGiB = 1024 * 1024 * 1024;
  // A limit of 2147483648 reads as "2 GiB", while 1500 is given in bytes.
  if (max_bytes % kGiB == 0) return "installer larger than " + std::to_string(max_bytes / kGiB) + " GiB";
  return "installer larger than " + std::to_string(max_bytes) + " bytes";
}

}  // namespace

Result<DownloadedInstaller> download_installer(const std::string& url, const std::string& host,
                                               const std::string& expected_sha256, const std::string& version,
                                               const InstallerDownloadLimits& limits) {
  // The body goes straight to disk, so the folder and the name are settled before the request.
  auto dir = update_temp_dir();
  if (!dir) return fail(dir.error());
  const std::filesystem::path target = dir.value() / installer_file_name(version);
  if (auto valid = validate_installer_target_path(target); !valid) return fail(valid.error());

  auto client = HttpClient::create();
  if (!client) return fail("HTTP client error: " + client.error());
  auto hash = Sha256::create();
  if (!hash) return fail("Download failed: " + hash.error());
  auto part = PartFile::create(dir.value(), kInstallerPartPattern);
  if (!part) return fail("Failed to write installer: " + part.error());

  Stream stream{&part.value(), &hash.value()};
  // A steady clock, so setting the system time neither shortens nor extends the download.
  const auto deadline = Clock::now() + limits.timeout;
  std::string address = url;
  for (int redirects = 0;; ++redirects) {
    // What remains shrinks with every hop. Less than one millisecond is cut to 0 and counts as
    // expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return fail("Download failed: the download took longer than allowed");
    // The body of a redirect answer also went through the sink, so it must be dropped before the
    // next request.
    if (auto restarted = stream.restart(); !restarted) return fail("Failed to write installer: " + restarted.error());

    // Redirects are followed here, not by the client, so every hop is checked against the update site.
    HttpRequest request = update_site_request(address, left, 0, limits.max_bytes);
    request.body_sink = [&stream](std::string_view chunk) { return stream.take(chunk); };

    HttpOutcome outcome = client.value().perform(request);
    if (!outcome) {
      switch (http_error_kind(outcome)) {
        case HttpErrorKind::Client:
          return fail("HTTP client error: " + outcome.error());
        case HttpErrorKind::TooLarge:
          return fail("Download failed: " + too_large_text(limits.max_bytes));
        case HttpErrorKind::SinkRefused:
          // The sink's own error names the real cause; without a write error the hash error is
          // used, and failing that the client's text.
          if (stream.write_error) return fail("Failed to write installer: " + *stream.write_error);
          return fail("Download failed: " + stream.hash_error.value_or(outcome.error()));
        case HttpErrorKind::Transfer:
          return fail("Download failed: " + outcome.error());
      }
    }
    const auto& response = outcome.value();
    // A redirect status without an address falls through to the status check below and fails there
    // as an HTTP error.
    if (is_followable_redirect(response.status) && !response.redirect_url.empty()) {
      // https from the update site only: a hop to plain http or to another host could hand over
      // a different installer.
      if (!is_update_site_url(response.redirect_url, host)) {
        return fail("Download failed: refused a redirect to an address outside the update site");
      }
      // The first request has redirects at 0, so a limit of 3 would allow four requests and fail
      // if the fourth redirected again.
      if (redirects == kInstallerMaxRedirects) {
        return fail("Download failed: more than " + std::to_string(kInstallerMaxRedirects) + " redirects");
      }
      address = response.redirect_url;
      continue;
    }
    if (response.status < 200 || response.status > 299) return fail("Download HTTP " + status_text(response.status));
    if (!response.body_complete) {
      return fail("Failed to read download body: the connection ended before the whole body arrived");
    }
    break;
  }

  // Checked before the digest, so a short body such as an error page served with status 200 is
  // reported by its size and not as a mismatch.
  if (stream.bytes < kMinimumInstallerBytes) {
    return fail("Download too small (" + std::to_string(stream.bytes) + " bytes) — not a valid installer");
  }
  auto computed = hash.value().hex_digest();
  if (!computed) return fail("Download failed: " + computed.error());
  // White space around the expected digest is ignored in the comparison, but the message shows the
  // value as it was given.
  if (!digests_match(trim_white_space(expected_sha256), computed.value())) {
    return fail("Installer SHA-256 mismatch.\nExpected: " + expected_sha256 + "\nGot: " + computed.value());
  }
  // Not executable yet: the launcher sets that after its own checks.
  if (auto saved = part.value().commit(target, 0600); !saved) return fail("Failed to write installer: " + saved.error());
  if (auto verified = verify_installer_file(target); !verified) return fail(verified.error());
  return DownloadedInstaller{target, std::move(computed).value()};
}

}  // namespace tessary
