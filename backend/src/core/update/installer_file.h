// Naming and checking the installer file that a download saves in the private temporary folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "result.h"

namespace tessary {

// The version as it may appear in a file name: ASCII letters, digits, "-" and "." stay, every
// other character (whatever its byte length) becomes "_", so "../../x" gives ".._.._x" and can
// never leave the folder. Blank gives "update".
std::string sanitize_version_for_file_name(std::string_view version);

// "Tessary-Update-<safe version>.exe". The ".exe" name is kept on every platform: the launcher
// and the installer checks expect it.
std::string installer_file_name(std::string_view version);

// A path as text for checks and messages: bytes that are not UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& path);

// True when the trimmed text holds a character other than "\" and "/" (so it is not empty, not
// a lone slash, not "\\").
bool is_usable_path_text(std::string_view text);

// Fails with "Refusing to write installer to invalid path (<text>)" or
// "Installer file name invalid: <name>" (the name must end with ".exe", any case).
Status validate_installer_target_path(const std::filesystem::path& path);

// The saved installer must be a non-empty regular file (a link is refused). Fails with
// "Refusing to launch invalid installer path (<text>)", "Installer missing after download
// (<path>): <cause>", "Installer path is not a file: <path>" or "Installer file is empty: <path>".
Status verify_installer_file(const std::filesystem::path& path);

}  // namespace tessary
