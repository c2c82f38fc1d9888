// Reading a whole file that someone else may have placed, without blocking or unbounded memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "result.h"

namespace tessary {

// Reads the whole file. Opens without blocking and refuses anything but a regular file (a FIFO
// or a device would block or never end) and files larger than max_bytes. The error is the
// operating system's description, "not a regular file", or "the file is larger than <n> bytes".
Result<std::string> read_regular_file(const std::filesystem::path& path, std::uintmax_t max_bytes);

}  // namespace tessary
