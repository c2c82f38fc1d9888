// Random bytes from the operating system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "result.h"

namespace tessary {

// `count` bytes from getrandom(2), waiting for the kernel's pool when it is not yet ready.
// Fails with the operating system's error text (strerror) alone, so callers add their prefix.
Result<std::vector<std::uint8_t>> os_random_bytes(std::size_t count);

}  // namespace tessary
