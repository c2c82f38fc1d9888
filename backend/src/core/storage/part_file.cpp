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

constexpr std::string_view kUniqueMark = "XXXXXX";

bool is_unique_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Whether `name` is `pattern` with its six X replaced as mkostemps replaces them.
bool made_from(std::string_view name, std::string_view pattern) {
  const std::size_t mark = pattern.find(kUniqueMark);
  if (mark == std::string_view::npos || name.size() != pattern.size()) return false;
  if (name.substr(0, mark) != pattern.substr(0, mark)) return false;
  const std::size_t after = mark + kUniqueMark.size();
  if (name.substr(after) != pattern.substr(after)) return false;
  for (std::size_t i = mark; i < after; ++i) {
    if (!is_unique_char(name[i])) return false;
  }
  return true;
}

}  // namespace

std::size_t remove_left_part_files(const std::filesystem::path& dir, const std::string& pattern) {
  std::size_t removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!made_from(it->path().filename().string(), pattern)) continue;
    std::error_code kind_ec;
    if (!it->is_regular_file(kind_ec) || it->is_symlink(kind_ec)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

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

Status PartFile::finish(mode_t mode) {
  if (fd_.get() < 0) return ok_status();
  if (::fchmod(fd_.get(), mode) != 0) return fail(errno_text(errno));
  if (::fsync(fd_.get()) != 0) return fail(errno_text(errno));
  return fd_.close();
}

Status PartFile::commit(const std::filesystem::path& target, mode_t mode) {
  if (auto finished = finish(mode); !finished) return finished;
  if (::rename(path_.c_str(), target.c_str()) != 0) return fail(errno_text(errno));
  path_.clear();
  sync_folder(target.parent_path());
  return ok_status();
}

Result<bool> PartFile::commit_new(const std::filesystem::path& target, mode_t mode) {
  if (auto finished = finish(mode); !finished) return fail(finished.error());
  // link() creates the name only if it is free, in one step: no other writer can slip in
  // between a check and the creation.
  if (::link(path_.c_str(), target.c_str()) != 0) {
    if (errno == EEXIST) return false;
    return fail(errno_text(errno));
  }
  // The content now has its name; a temporary name that cannot be dropped is removed at the
  // next start-up.
  ::unlink(path_.c_str());
  path_.clear();
  sync_folder(target.parent_path());
  return true;
}

}  // namespace tessary
