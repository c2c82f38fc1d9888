#include "storage/atomic_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "storage/file_descriptor.h"

namespace tessary {

namespace fs = std::filesystem;

namespace {

// The temporary name never ends with a name the program lists, so a file left by a crash
// mid-write is never taken for a backup.
constexpr const char* kTempPattern = ".tessary-XXXXXX.part";
constexpr int kTempSuffixLength = 5;  // ".part"

// A temporary file in the target folder, removed again unless it was renamed into place.
class TempFile {
 public:
  static Result<TempFile> create(const fs::path& dir) {
    std::string path = (dir / kTempPattern).string();
    int fd = ::mkostemps(path.data(), kTempSuffixLength, O_CLOEXEC);
    if (fd < 0) return fail(errno_text(errno));
    return TempFile(std::move(path), FileDescriptor(fd));
  }

  TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)), fd_(std::move(other.fd_)) {
    other.path_.clear();
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  TempFile& operator=(TempFile&&) = delete;

  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  Status write(const char* data, std::size_t size) {
    while (size > 0) {
      ssize_t put = ::write(fd_.get(), data, size);
      if (put < 0) {
        if (errno == EINTR) continue;
        return fail(errno_text(errno));
      }
      data += put;
      size -= static_cast<std::size_t>(put);
    }
    return ok_status();
  }

  // Sets the mode, flushes the content to disk and renames the file to `target`.
  Status commit(const fs::path& target, mode_t mode) {
    if (::fchmod(fd_.get(), mode) != 0) return fail(errno_text(errno));
    if (::fsync(fd_.get()) != 0) return fail(errno_text(errno));
    if (auto closed = fd_.close(); !closed) return closed;
    if (::rename(path_.c_str(), target.c_str()) != 0) return fail(errno_text(errno));
    path_.clear();
    sync_folder(target.parent_path());
    return ok_status();
  }

 private:
  TempFile(std::string path, FileDescriptor fd) : path_(std::move(path)), fd_(std::move(fd)) {}

  // Makes the rename itself durable. The new file is already in place, so a failure here is
  // not reported.
  static void sync_folder(const fs::path& dir) {
    FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
  }

  std::string path_;
  FileDescriptor fd_;
};

}  // namespace

Status write_file_atomically(const fs::path& dir, const std::string& name, std::string_view bytes, mode_t mode) {
  auto temp = TempFile::create(dir);
  if (!temp) return fail(temp.error());
  if (auto written = temp.value().write(bytes.data(), bytes.size()); !written) return written;
  return temp.value().commit(dir / name, mode);
}

Status copy_file_atomically(const fs::path& source, const fs::path& dir, const std::string& name, mode_t mode) {
  auto opened = open_regular_file(source);
  if (!opened) return fail(opened.error());
  FileDescriptor in = std::move(opened).value();

  auto temp = TempFile::create(dir);
  if (!temp) return fail(temp.error());
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    if (got == 0) break;
    if (auto written = temp.value().write(buffer.data(), static_cast<std::size_t>(got)); !written) return written;
  }
  return temp.value().commit(dir / name, mode);
}

}  // namespace tessary
