#include "storage/part_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tessary {

namespace {

constexpr int kSuffixLength = 5;  // ".part"

// Makes a rename durable. The new file is already in place, so a failure here is not reported.
void sync_folder(const std::filesystem::path& dir) {
  FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

Result<PartFile> PartFile::create(const std::filesystem::path& dir, const std::string& pattern) {
  std::string path = (dir / pattern).string();
  int fd = ::mkostemps(path.data(), kSuffixLength, O_CLOEXEC);
  if (fd < 0) return fail(errno_text(errno));
  return PartFile(std::move(path), FileDescriptor(fd));
}

PartFile::PartFile(std::string path, FileDescriptor fd) : path_(std::move(path)), fd_(std::move(fd)) {}

PartFile::PartFile(PartFile&& other) noexcept : path_(std::move(other.path_)), fd_(std::move(other.fd_)) {
  other.path_.clear();
}

PartFile::~PartFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

Status PartFile::write(std::string_view bytes) { return write_all(fd_.get(), bytes); }

Status PartFile::restart() {
  if (::ftruncate(fd_.get(), 0) != 0 || ::lseek(fd_.get(), 0, SEEK_SET) != 0) return fail(errno_text(errno));
  return ok_status();
}

Status PartFile::commit(const std::filesystem::path& target, mode_t mode) {
  if (::fchmod(fd_.get(), mode) != 0) return fail(errno_text(errno));
  if (::fsync(fd_.get()) != 0) return fail(errno_text(errno));
  if (auto closed = fd_.close(); !closed) return closed;
  if (::rename(path_.c_str(), target.c_str()) != 0) return fail(errno_text(errno));
  path_.clear();
  sync_folder(target.parent_path());
  return ok_status();
}

}  // namespace tessary
