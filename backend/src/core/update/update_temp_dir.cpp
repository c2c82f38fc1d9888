/*
 * Passes on the private temporary folder, giving each failure its dialog text.
 */
#include "update/update_temp_dir.h"

#include "platform/paths.h"
#include "update/installer_file.h"

namespace tessary {

Result<std::filesystem::path> update_temp_dir() {
  auto dir = private_temp_dir();
  if (!dir) return fail("Windows TEMP directory is invalid (" + dir.error() + ")");
  if (dir.value().empty()) return fail("Windows TEMP directory is empty — cannot save installer");
  const std::string text = path_text(dir.value());
  // Catches a path made only of slashes, such as "/", which the empty test lets through.
  if (!is_usable_path_text(text)) return fail("Windows TEMP directory is invalid (" + text + ")");
  return dir;
}

}  // namespace tessary
