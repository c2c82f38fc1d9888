/*
 * Reads a regular file into a string under a byte limit that is checked twice: against the
 * reported size before any content is read, and against the running total after each read.
 */
#include "storage/bounded_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/file_descriptor.h"

namespace tessary {

Result<std::string> read_regular_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
  auto opened = open_regular_file(path);
  if (!opened) return fail(opened.error());
  FileDescriptor fd = std::move(opened).value();

  const std::string too_large = "the file is larger than " + std::to_string(max_bytes) + " bytes";
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(errno_text(errno));
  // This check must come before the reserve below, which would otherwise request memory for
  // whatever size the file reports. A file of exactly max_bytes passes.
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return fail(too_large);

  std::string content;
  content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    if (got == 0) break;
    // The file may grow while it is read; the limit holds for what is actually read.
    if (content.size() + static_cast<std::size_t>(got) > max_bytes) return fail(too_large);
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

}  // namespace tessary
