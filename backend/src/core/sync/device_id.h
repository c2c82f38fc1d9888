// The installation's device id: "dev-<ms since 1970>-<16 hex digits>", made once and kept in
// `tessary_device_id.txt` in the application-data folder. Every synced record carries it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "result.h"

namespace tessary {

inline constexpr const char* kDeviceIdFileName = "tessary_device_id.txt";
// An id is about 40 bytes; a larger file is not one of ours and counts as empty.
inline constexpr std::uintmax_t kMaxDeviceIdFileBytes = 4096;

// A new id from two clock readings and the process id: the first reading gives the decimal
// milliseconds since 1970 (0 before it); the hash is SipHash-1-3 under zero keys of the second
// reading as signed 100-nanosecond intervals since 1601-01-01 UTC (8 bytes, little-endian)
// followed by the process id (4 bytes, little-endian).
std::string make_device_id(std::chrono::system_clock::time_point first, std::chrono::system_clock::time_point second,
                           std::uint32_t process_id);

// The same with the current clock and process.
std::string make_device_id_now();

// The id stored in dir/tessary_device_id.txt, trimmed of white space, when there is a non-blank
// one. A missing, unreadable, oversized or non-UTF-8 file counts as empty: a new id is then made
// and written as the file's whole content (atomically, without a line end). Fails with
// "write device id: " + cause when it cannot be written.
Result<std::string> read_or_create_device_id(const std::filesystem::path& dir);

}  // namespace tessary
