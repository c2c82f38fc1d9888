/*
 * Puts bytes or a copied file under a final name by way of a PartFile in the same folder, so the
 * name only ever gets complete content. The writers create the temporary file, fill it and end
 * with commit, which replaces an existing target, or with commit_new, which refuses a taken name.
 * An early return leaves the removal of the temporary file to the PartFile destructor. The
 * start-up clean-up finds leftovers by the same pattern that the writers use.
 */
#include "storage/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "storage/file_descriptor.h"
#include "storage/part_file.h"

namespace tessary {

namespace fs = std::filesystem;

namespace {

// The temporary name never ends with a name the program lists, so a file left by a crash
// mid-write is never taken for a backup.
constexpr const char* kTempPattern = ".tessary-XXXXXX.part";

}  // namespace

std::size_t remove_left_temporary_files(const fs::path& dir) { return remove_left_part_files(dir, kTempPattern); }

Status write_file_atomically(const fs::path& dir, const std::string& name, std::string_view bytes, mode_t mode) {
  auto temp = PartFile::create(dir, kTempPattern);
  if (!temp) return fail(temp.error());
  if (auto written = temp.value().write(bytes); !written) return written;
  return temp.value().commit(dir / name, mode);
}

Result<std::string> write_new_file(const fs::path& dir, const std::function<std::string(int)>& name_for, int tries,
                                   std::string_view bytes, mode_t mode) {
  auto temp = PartFile::create(dir, kTempPattern);
  if (!temp) return fail(temp.error());
  if (auto written = temp.value().write(bytes); !written) return fail(written.error());
  // A taken name leaves the temporary file uncommitted, so the bytes are written once and merely
  // offered again under the next name.
  for (int n = 1; n <= tries; ++n) {
    std::string name = name_for(n);
    auto taken = temp.value().commit_new(dir / name, mode);
    if (!taken) return fail(taken.error());
    if (taken.value()) return name;
  }
  return fail("no free name from " + name_for(1) + " to " + name_for(tries));
}

Status copy_file_atomically(const fs::path& source, const fs::path& dir, const std::string& name, mode_t mode) {
  auto opened = open_regular_file(source);
  if (!opened) return fail(opened.error());
  FileDescriptor in = std::move(opened).value();

  auto temp = PartFile::create(dir, kTempPattern);
  if (!temp) return fail(temp.error());
  // One 1 MiB buffer is reused for the whole copy, so memory use does not grow with the source.
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    if (got == 0) break;
    if (auto written = temp.value().write(std::string_view(buffer.data(), static_cast<std::size_t>(got))); !written) return written;
  }
  return temp.value().commit(dir / name, mode);
}

}  // namespace tessary
