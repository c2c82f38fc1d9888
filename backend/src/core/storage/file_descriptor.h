// An owned POSIX file descriptor and the opening rules shared by the file helpers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "result.h"

namespace tessary {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  // Closes now and reports the failure that a deferred write may only show at close.
  Status close();

 private:
  int fd_ = -1;
};

// Writes every byte, going on after short writes and interruptions. The error is the
// operating system's description; part of the bytes may have been written then.
Status write_all(int fd, std::string_view bytes);

// The operating system's description of an errno value.
std::string errno_text(int error);

// Opens an existing file for reading without blocking (a FIFO would otherwise wait for a
// writer) and refuses anything but a regular file with "not a regular file".
Result<FileDescriptor> open_regular_file(const std::filesystem::path& path);

}  // namespace tessary
