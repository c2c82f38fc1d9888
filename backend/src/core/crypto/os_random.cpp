/*
 * Fills a buffer with random bytes from the kernel.
 */
#include "crypto/os_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace tessary {

Result<std::vector<std::uint8_t>> os_random_bytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::size_t filled = 0;
  while (filled < count) {
    // One call may deliver fewer bytes than asked or be interrupted by a signal, so each retry
    // continues at the first unfilled byte.
    ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace tessary
