/*
 * Owns a POSIX descriptor, opens regular files and writes whole buffers. A negative number means
 * nothing is owned, so moved-from and closed objects destroy without effect.
 */
#include "storage/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tessary {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

Status FileDescriptor::close() {
  // Giving up the number first keeps the destructor from closing it again, when another open may
  // already have reused it. A second call succeeds without doing anything.
  int fd = fd_;
  fd_ = -1;
  // Linux releases the descriptor even when close fails, so it is never retried.
  if (fd >= 0 && ::close(fd) != 0) return fail(errno_text(errno));
  return ok_status();
}

Status write_all(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    ssize_t put = ::write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    // After a short write of 4096 out of 10000 bytes, the next round offers the remaining 5904.
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return ok_status();
}

std::string errno_text(int error) { return std::generic_category().message(error); }

Result<FileDescriptor> open_regular_file(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return fail(errno_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(errno_text(errno));
  // The check uses the opened descriptor, not the path, so the file cannot be swapped in between.
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  return fd;
}

}  // namespace tessary
