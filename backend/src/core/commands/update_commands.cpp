/*
 * Fetches the update site's version manifest, and downloads an installer and hands it to a
 * launcher. Both commands check the trimmed address against the configured host before any network
 * work, and run that work through run_blocking. Installing goes in a fixed order: arguments,
 * address, digest, download, launch, exit. A failure at one step returns before the next, so the
 * program exits only after a launch has been scheduled.
 */
#include "commands/update_commands.h"

#include <exception>
#include <string>

#include "text/unicode_text.h"
#include "update/installer_download.h"
#include "update/manifest_fetch.h"
#include "update/update_launcher.h"
#include "update/update_site.h"

namespace tessary {

namespace {

// Used both in the command table and when reading arguments, so the two cannot drift apart.
constexpr const char* kFetchManifest = "fetch_remote_version_json";
constexpr const char* kDownloadAndRun = "download_and_run_installer";

// Runs the blocking part of a command; an exception it throws becomes `prefix` + its cause.
template <typename Work>
auto run_blocking(const char* prefix, Work work) -> decltype(work()) {
  // A failure that work returns passes through unchanged; only a thrown exception gets the prefix.
  try {
    return work();
  } catch (const std::exception& e) {
    return fail(prefix + std::string(e.what()));
  } catch (...) {
    return fail(prefix + std::string("unknown failure"));
  }
}

CommandResult fetch_remote_version_json(const Json& args, AppServices& app) {
  auto url = read_text(args, kFetchManifest, "url");
  if (!url) return fail(url.error());
  // The same trimmed text is checked and then fetched, so the two cannot differ.
  const std::string address(trim_white_space(url.value()));
  const std::string& host = app.config.update_site.host;
  if (!is_update_site_url(address, host)) return fail("Update URL must be on " + host);

  auto manifest = run_blocking("Update check task failed: ", [&] { return fetch_remote_version_json_blocking(address); });
  if (!manifest) return fail(manifest.error());
  return Json(std::move(manifest).value());
}

CommandResult download_and_run_installer(const Json& args, AppServices& app) {
  auto url = read_text(args, kDownloadAndRun, "url");
  if (!url) return fail(url.error());
  auto silent = read_bool(args, kDownloadAndRun, "silent");
  if (!silent) return fail(silent.error());
  auto expected = read_optional_text(args, kDownloadAndRun, "expectedSha256");
  if (!expected) return fail(expected.error());
  auto version = read_optional_text(args, kDownloadAndRun, "version");
  if (!version) return fail(version.error());

  const std::string address(trim_white_space(url.value()));
  const std::string& host = app.config.update_site.host;
  if (!is_update_site_url(address, host)) return fail("Invalid update download URL");

  // Nothing is downloaded, let alone run, without a digest to check it against.
  const std::string digest(trim_white_space(expected.value().value_or("")));
  // A missing digest and a blank one both end up empty here and are refused alike.
  if (digest.empty()) return fail("The update gives no SHA-256 digest for its installer; it was not downloaded");

  std::string file_version(trim_white_space(version.value().value_or("")));
  // The version, unlike the digest, may be left out: missing or blank, it becomes "update".
  if (file_version.empty()) file_version = "update";

  auto installer = run_blocking("Download task failed: ",
                                [&] { return download_installer(address, host, digest, file_version); });
  if (!installer) return fail(installer.error());

  // Passes on the digest held in the download's result, not the page's text.
  auto launched = schedule_installer_launch(installer.value().path, silent.value(), installer.value().sha256,
                                            this_program());
  if (!launched) return fail(launched.error());

  // The launcher waits for this process to end before it runs the installer.
  if (app.exit) app.exit(0);
  // Reached when no exit function is set, or when the one called returns.
  return Json(nullptr);
}

}  // namespace

std::vector<CommandSpec> update_commands() {
  return {
      {kFetchManifest, RunMode::Task, {{"url", ArgKind::Text}}, fetch_remote_version_json},
      {kDownloadAndRun,
       RunMode::Task,
       {{"url", ArgKind::Text},
        {"silent", ArgKind::Boolean},
        {"expectedSha256", ArgKind::OptionalText},
        {"version", ArgKind::OptionalText}},
       download_and_run_installer},
  };
}

}  // namespace tessary
