/*
 * Builds the installer's file name from a version and checks an installer path, either by its text
 * alone or by its text and then the file on disk. Both checks convert the path to well-formed
 * UTF-8 first and reject one made only of blanks and slashes before looking at anything else.
 */
#include "update/installer_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "storage/file_descriptor.h"
#include "text/unicode_text.h"

namespace tessary {

namespace {

// The byte length of the UTF-8 sequence that starts with this byte (the text is well-formed).
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

bool keeps_in_file_name(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool ends_with_exe(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) {
    // Setting bit 0x20 lowers an ASCII capital ('E' 0x45 becomes 'e' 0x65); the range test keeps
    // other bytes unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  }
  return tail == ".exe";
}

}  // namespace

std::string sanitize_version_for_file_name(std::string_view version) {
  // Trimming serves this test only: " 1.0 " keeps its blanks and becomes "_1.0_".
  if (trim_white_space(version).empty()) return "update";
  const std::string text = to_lossy_utf8(version);
  std::string safe;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sequence_length(static_cast<unsigned char>(text[i]));
    // One "_" stands for a whole sequence, so "1é" gives "1_", not "1__". Stepping by the lead
    // byte's length relies on the conversion above having repaired malformed bytes.
    safe.push_back(length == 1 && keeps_in_file_name(text[i]) ? text[i] : '_');
    i += length;
  }
  return safe;
}

std::string installer_file_name(std::string_view version) {
  return "Tessary-Update-" + sanitize_version_for_file_name(version) + ".exe";
}

std::string path_text(const std::filesystem::path& path) { return to_lossy_utf8(path.native()); }

bool is_usable_path_text(std::string_view text) {
  return trim_white_space(text).find_first_not_of("\\/") != std::string_view::npos;
}

Status validate_installer_target_path(const std::filesystem::path& path) {
  const std::string text(trim_white_space(path_text(path)));
  if (!is_usable_path_text(text)) return fail("Refusing to write installer to invalid path (" + text + ")");
  const std::string name(trim_white_space(path_text(path.filename())));
  if (!ends_with_exe(name)) return fail("Installer file name invalid: " + name);
  return ok_status();
}

Status verify_installer_file(const std::filesystem::path& path) {
  const std::string text = path_text(path);
  if (!is_usable_path_text(text)) {
    return fail("Refusing to launch invalid installer path (" + std::string(trim_white_space(text)) + ")");
  }
  // lstat describes a link itself, so a link to a regular file fails the S_ISREG test below.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    return fail("Installer missing after download (" + text + "): " + errno_text(errno));
  }
  if (!S_ISREG(st.st_mode)) return fail("Installer path is not a file: " + text);
  if (st.st_size == 0) return fail("Installer file is empty: " + text);
  return ok_status();
}

}  // namespace tessary
