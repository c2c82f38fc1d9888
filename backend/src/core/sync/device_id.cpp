/*
 * Keeps one stable id per data folder: a usable stored id is returned, otherwise a new one is
 * built from two clock readings and the process id, then written before it is returned. A failed
 * write therefore yields an error and not an id that would be different on the next call.
 */
#include "sync/device_id.h"

#include <unistd.h>

#include <cstdio>

#include "crypto/siphash.h"
#include "storage/atomic_file.h"
#include "storage/bounded_read.h"
#include "text/unicode_text.h"

namespace tessary {

namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kIntervalsFrom1601To1970 = 116444736000000000;

// Lowest byte first, whatever the machine's byte order: 0x0102 in 4 bytes gives 02 01 00 00.
void append_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string make_device_id(std::chrono::system_clock::time_point first, std::chrono::system_clock::time_point second,
                           std::uint32_t process_id) {
  using namespace std::chrono;
  const std::int64_t millis = duration_cast<milliseconds>(first.time_since_epoch()).count();
  // Dividing nanoseconds by 100 gives the 100-nanosecond unit, so 1 microsecond after 1970 adds 10
  // to the offset.
  const std::int64_t intervals =
      duration_cast<nanoseconds>(second.time_since_epoch()).count() / 100 + kIntervalsFrom1601To1970;

  std::string seed;
  append_le(seed, static_cast<std::uint64_t>(intervals), 8);
  append_le(seed, process_id, 4);
  // Sixteen digits and the closing NUL; the zero padding in the format keeps the hash part at a
  // fixed width.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(siphash13(seed)));
  return "dev-" + std::to_string(millis < 0 ? 0 : millis) + "-" + hex;
}

std::string make_device_id_now() {
  auto first = std::chrono::system_clock::now();
  auto second = std::chrono::system_clock::now();
  return make_device_id(first, second, static_cast<std::uint32_t>(::getpid()));
}

Result<std::string> read_or_create_device_id(const std::filesystem::path& dir) {
  if (auto stored = read_regular_file(dir / kDeviceIdFileName, kMaxDeviceIdFileBytes);
      stored && is_valid_utf8(stored.value())) {
    std::string_view id = trim_white_space(stored.value());
    if (!id.empty()) return std::string(id);
  }
  std::string id = make_device_id_now();
  if (auto written = write_file_atomically(dir, kDeviceIdFileName, id); !written) {
    return fail("write device id: " + written.error());
  }
  return id;
}

}  // namespace tessary
