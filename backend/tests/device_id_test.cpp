/*
 * Checks the device id from the hash upwards: siphash against fixed vectors, make_device_id
 * against a seed built by hand, and the get_or_create_device_id command against real files. The
 * format test computes its expected hash with siphash13, so when both fail the vector test is the
 * one to look at first. The command tests go through the fixture's call() and then compare the
 * answer with the bytes on disk, because the file is what makes the id last from one call to the
 * next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>

#include "crypto/siphash.h"
#include "support/backup_fixture.h"
#include "sync/device_id.h"

namespace tessary {
namespace {

using testing::BackupFixture;
using testing::error_envelope;
using testing::ok_envelope;
namespace fs = std::filesystem;

TEST(DeviceIdSipHash, PublishedVectors) {
  // SipHash-2-4 with key 00..0f over 00 01 02 … (the reference vectors), which pins the shared
  // structure; then SipHash-1-3 under zero keys.
  std::string key_bytes;
  for (int i = 0; i < 16; ++i) key_bytes.push_back(static_cast<char>(i));
  std::uint64_t k0 = 0, k1 = 0;
  // Both halves of the key are read least significant byte first, giving k0 = 0x0706050403020100
  // and k1 = 0x0f0e0d0c0b0a0908. The inner cast to an unsigned byte prevents sign extension where
  // char is signed.
  for (int i = 0; i < 8; ++i) {
    k0 |= std::uint64_t(std::uint8_t(key_bytes[i])) << (8 * i);
    k1 |= std::uint64_t(std::uint8_t(key_bytes[8 + i])) << (8 * i);
  }
  // The lengths sit around the 8-byte block: 0, 1 and 7 never fill one, 8 fills exactly one, and
  // 15 and 63 end one byte short of a full block.
  const struct {
    std::size_t length;
    std::uint64_t hash;
  } reference[] = {{0, 0x726fdb47dd0e0e31ull}, {1, 0x74f839c593dc67fdull}, {7, 0xab0200f58b01d137ull},
                   {8, 0x93f5f5799a932462ull}, {15, 0xa129ca6149be45e5ull}, {63, 0x958a324ceb064572ull}};
  std::string message;
  for (int i = 0; i < 64; ++i) message.push_back(static_cast<char>(i));
  for (const auto& v : reference) EXPECT_EQ(siphash(message.substr(0, v.length), k0, k1, 2, 4), v.hash) << v.length;

  EXPECT_EQ(siphash13(""), 0xd1fba762150c532cull);
  EXPECT_EQ(siphash13("siphash"), 0x8264ceeccb16bcbeull);
}

TEST(DeviceIdFormat, MillisecondsThenTheHashOfTheSecondReadingAndProcess) {
  using namespace std::chrono;
  const system_clock::time_point first{milliseconds(1769847300123)};
  // The extra 4567 ns leave the millisecond part at 123 but add 45 whole units of 100 ns to the
  // hashed count; the last 67 ns are dropped by the division.
  const system_clock::time_point second = first + nanoseconds(4567);
  const std::string id = make_device_id(first, second, 4242);
  ASSERT_TRUE(std::regex_match(id, std::regex("dev-1769847300123-[0-9a-f]{16}"))) << id;
  EXPECT_EQ(make_device_id(first, second, 4242), id) << "the same readings give the same id";

  // The hash covers the second reading in 100 ns units since 1601 and the process id.
  const std::int64_t intervals = duration_cast<nanoseconds>(second.time_since_epoch()).count() / 100 +
                                 116444736000000000;
  // The seed is 12 bytes, eight for the interval count and four for the process id, each least
  // significant byte first. Another width or byte order would change the hash.
  std::string seed;
  for (int i = 0; i < 8; ++i) seed.push_back(static_cast<char>((std::uint64_t(intervals) >> (8 * i)) & 0xff));
  for (int i = 0; i < 4; ++i) seed.push_back(static_cast<char>((4242u >> (8 * i)) & 0xff));
  // Sixteen digits and the closing null. The zero padding in the format matters, as a hash with
  // leading zeros would otherwise be shorter than the id's last part.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(siphash13(seed)));
  EXPECT_EQ(id.substr(id.rfind('-') + 1), hex);
  // The smallest change to either input, one process number or one 100 ns step, has to give
  // another id.
  EXPECT_NE(make_device_id(first, second, 4243), id);
  EXPECT_NE(make_device_id(first, second + nanoseconds(100), 4242), id);

  // Before 1970 the milliseconds read 0.
  const system_clock::time_point early{milliseconds(-5)};
  // Only the start is compared: -5 ms must read as 0 and not as a negative number, which would put
  // a second dash into the id.
  EXPECT_EQ(make_device_id(early, early, 1).rfind("dev-0-", 0), 0u);
}

class DeviceIdCommand : public BackupFixture {
 protected:
  fs::path id_file() const { return root / "data" / "tessary.backup.test" / kDeviceIdFileName; }
  Json get_id() { return call("get_or_create_device_id"); }
};

TEST_F(DeviceIdCommand, MadeOnceThenRead) {
  Json first = get_id();
  ASSERT_EQ(first["ok"], true) << first.dump();
  const std::string id = first["value"];
  EXPECT_TRUE(std::regex_match(id, std::regex("dev-[0-9]+-[0-9a-f]{16}"))) << id;
  EXPECT_EQ(read_bytes(id_file()), id) << "no line end";
  // The second answer has to come from the file, since a newly made id would carry later clock
  // readings.
  EXPECT_EQ(get_id(), ok_envelope(id));
  EXPECT_EQ(entries(id_file().parent_path()), std::vector<std::string>{kDeviceIdFileName}) << "no temporary left";
}

TEST_F(DeviceIdCommand, WhatTheStoredFileHolds) {
  struct Case {
    const char* what;
    std::string content;
    std::optional<std::string> answered;  // nothing: a new id replaces the content
  };
  const Case cases[] = {
      {"id with a line end", "dev-1-abc\n", "dev-1-abc"},
      {"spaces around", " \t dev-2-def \r\n", "dev-2-def"},
      {"someone else's text", "my id", "my id"},
      {"empty", "", std::nullopt},
      {"white space only", " \n\t\u00a0", std::nullopt},
      {"not UTF-8", "dev-\xff\xfe", std::nullopt},
      {"larger than any id", std::string(kMaxDeviceIdFileBytes + 1, 'x'), std::nullopt},
  };
  for (const auto& c : cases) {
    write_bytes(id_file(), c.content);
    Json answer = get_id();
    // Stops the test on an error, because the value read below exists only in a successful answer.
    ASSERT_EQ(answer["ok"], true) << c.what << ": " << answer.dump();
    if (c.answered) {
      EXPECT_EQ(answer["value"], *c.answered) << c.what;
      EXPECT_EQ(read_bytes(id_file()), c.content) << c.what << ": the file is left as it is";
    } else {
      const std::string id = answer["value"];
      EXPECT_TRUE(std::regex_match(id, std::regex("dev-[0-9]+-[0-9a-f]{16}"))) << c.what << ": " << id;
      EXPECT_EQ(read_bytes(id_file()), id) << c.what;
    }
  }
}

TEST_F(DeviceIdCommand, Failures) {
  // A folder where the file belongs cannot be replaced by the id.
  fs::create_directories(id_file());
  Json blocked = get_id();
  ASSERT_EQ(blocked["ok"], false);
  EXPECT_EQ(blocked["error"].get<std::string>().rfind("write device id: ", 0), 0u) << blocked.dump();
  // Clears the first obstacle, so that the next failure can only come from the data folder.
  fs::remove(id_file());

  // The data folder cannot be made: a file stands where a folder of its path should be.
  write_bytes(root / "file", "x");
  EnvStore::instance().set_override("XDG_DATA_HOME", (root / "file" / "data").string());
  Json no_folder = get_id();
  ASSERT_EQ(no_folder["ok"], false);
  EXPECT_EQ(no_folder["error"].get<std::string>().rfind("create app_data_dir: ", 0), 0u) << no_folder.dump();
}

}  // namespace
}  // namespace tessary
