#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace tessary {

namespace {

constexpr const char* kLockName = "instance.lock";
constexpr const char* kSocketName = "instance.sock";

// Fails when the path does not fit a socket address (a very deep home folder).
bool socket_address(const std::filesystem::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

constexpr char kShowRequest[] = "show\n";
constexpr char kShownAnswer[] = "ok\n";
// How long a later start waits for the running copy's answer, and for a copy that does not
// answer (it is ending) to let go of the lock.
constexpr int kAnswerWaitMs = 2000;
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr auto kLockRetry = std::chrono::milliseconds(200);

// A peer that has already closed its end must not end this process with SIGPIPE.
bool send_text(int fd, const char* text) {
  const std::size_t size = std::strlen(text);
  return ::send(fd, text, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

// True when a running copy answered that it has shown its window.
bool running_copy_shows_window(const std::filesystem::path& path) {
  sockaddr_un address;
  if (!socket_address(path, address)) return false;
  FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return false;
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
  if (!send_text(fd.get(), kShowRequest)) return false;
  pollfd waiting{fd.get(), POLLIN, 0};
  if (::poll(&waiting, 1, kAnswerWaitMs) != 1) return false;
  char answer[sizeof kShownAnswer] = {};
  return ::read(fd.get(), answer, sizeof answer - 1) == static_cast<ssize_t>(sizeof kShownAnswer - 1) &&
         std::strcmp(answer, kShownAnswer) == 0;
}

FileDescriptor listen_for_later_starts(const std::filesystem::path& path) {
  sockaddr_un address;
  if (!socket_address(path, address)) return FileDescriptor();
  // Holding the lock, any socket file left here belongs to a copy that has ended.
  ::unlink(path.c_str());
  FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return FileDescriptor();
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return FileDescriptor();
  if (::listen(fd.get(), 4) != 0) return FileDescriptor();
  return fd;
}

}  // namespace

Result<InstanceClaim> claim_single_instance(const std::filesystem::path& dir) {
  InstanceClaim claim;
  claim.lock = FileDescriptor(::open((dir / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (claim.lock.get() < 0) return fail("cannot open " + (dir / kLockName).string() + ": " + errno_text(errno));
  // A copy that holds the lock but does not answer is ending (its window closed a moment ago):
  // wait for it to let go rather than refuse this start.
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  while (::flock(claim.lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return fail("cannot lock " + (dir / kLockName).string() + ": " + errno_text(errno));
    if (running_copy_shows_window(dir / kSocketName)) return InstanceClaim{};
    if (std::chrono::steady_clock::now() >= deadline) return InstanceClaim{};
    std::this_thread::sleep_for(kLockRetry);
  }
  claim.first = true;
  claim.listener = listen_for_later_starts(dir / kSocketName);
  return claim;
}

bool accept_show_request(int listener) {
  FileDescriptor fd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  if (fd.get() < 0) return false;
  (void)send_text(fd.get(), kShownAnswer);
  return true;
}

}  // namespace tessary
