/*
 * Makes bcrypt hash texts from passwords and checks passwords against stored ones. Checking splits
 * the stored text into cost, salt and digest, hashes the candidate under that same cost and salt,
 * and compares the two digests. A new hash takes the same hashing step with a random salt. No
 * state is kept between calls: each one has its own work area and key copy, both wiped when the
 * call ends.
 */
#include "crypto/bcrypt.h"

#include <crypt.h>
#include <string.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

#include "crypto/bcrypt_base64.h"
#include "crypto/constant_time.h"
#include "crypto/os_random.h"

namespace tessary {

namespace {

constexpr std::size_t kMaxKeyBytes = 72;  // bcrypt reads no further
constexpr std::size_t kSaltChars = 22;
constexpr std::size_t kDigestChars = 31;
// 7 + 22 + 31 = 60 characters. The 7 relies on the cost always taking two digits, so 4 is written
// "04".
constexpr std::size_t kHashTextChars = 7 + kSaltChars + kDigestChars;  // "$2b$12$" + salt + digest

std::vector<std::string_view> split_dropping_empty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Reaching the end of the text sets start to size + 1, which ends the loop. "$2b$12$abc" gives
  // "2b", "12" and "abc": the empty piece before the first "$" is dropped, so a text without that
  // "$" splits the same way.
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

bool is_known_version(std::string_view v) { return v == "2a" || v == "2b" || v == "2x" || v == "2y"; }

// The whole piece must be digits: "12x", "+12", an empty piece and 4294967296 (out of range) all
// fail, while "04" reads as 4.
bool parse_u32(std::string_view text, std::uint32_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out, 10);
  return ec == std::errc() && ptr == end;
}

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Holds libxcrypt's 32 KiB work area off the stack and wipes it (it holds key material) on release.
struct CryptDataWiper {
  void operator()(crypt_data* data) const {
    // explicit_bzero is used because the compiler may drop a plain memset on memory about to be
    // freed.
    explicit_bzero(data, sizeof *data);
    delete data;
  }
};

// The key as bcrypt reads it: a copy cut at 72 bytes (libxcrypt also refuses very long input
// outright), wiped when dropped.
class BcryptKey {
 public:
  // The cut comes before the copy, so bytes past the 72nd never enter text_ and need no wiping.
  explicit BcryptKey(std::string_view password)
      : text_(password.substr(0, std::min(password.size(), kMaxKeyBytes))) {}
  ~BcryptKey() { explicit_bzero(text_.data(), text_.size()); }
  // Not copyable, so no second copy of the key can arise from this object.
  BcryptKey(const BcryptKey&) = delete;
  BcryptKey& operator=(const BcryptKey&) = delete;
  const char* c_str() const { return text_.c_str(); }

 private:
  std::string text_;
};

std::string errno_text(const char* fallback) { return errno != 0 ? std::strerror(errno) : fallback; }

}  // namespace

Result<BcryptHash> parse_bcrypt_hash(std::string_view hash) {
  auto invalid_hash = [&] { return fail("Invalid hash: " + std::string(hash)); };

  auto pieces = split_dropping_empty(hash, '$');
  if (pieces.size() != 3) return invalid_hash();
  if (!is_known_version(pieces[0])) return fail("Invalid Prefix: " + std::string(pieces[0]));
  std::uint32_t cost = 0;
  if (!parse_u32(pieces[1], cost)) return fail("Invalid Cost: " + std::string(pieces[1]));

  std::string_view rest = pieces[2];
  // The length is tested first, which makes index 22 valid. A continuation byte there means the
  // salt/digest cut would fall inside a multi-byte character, and that is answered as an invalid
  // hash, not as a Base64 error.
  if (rest.size() != kSaltChars + kDigestChars || is_utf8_continuation(rest[kSaltChars])) return invalid_hash();

  // 22 symbols of 6 bits are 132 bits: 16 bytes plus 4 spare bits, which the decoder requires to
  // be zero.
  auto salt = bcrypt_base64_decode(rest.substr(0, kSaltChars));
  if (!salt) return fail("Base64 error: " + salt.error());
  if (salt.value().size() != kBcryptSaltBytes) {
    return fail("Invalid salt len: expected 16, received " + std::to_string(salt.value().size()));
  }
  if (cost < kBcryptMinCost || cost > kBcryptMaxCost) {
    return fail("Cost needs to be between " + std::to_string(kBcryptMinCost) + " and " +
                std::to_string(kBcryptMaxCost) + ", got " + std::to_string(cost));
  }
  // 31 symbols are 186 bits: the 23 digest bytes plus 2 spare bits.
  auto digest = bcrypt_base64_decode(rest.substr(kSaltChars));
  if (!digest) return fail("Base64 error: " + digest.error());

  return BcryptHash{cost, std::move(salt).value(), std::move(digest).value()};
}

Result<std::string> bcrypt_hash_with_salt(std::string_view password, const std::vector<std::uint8_t>& salt,
                                          unsigned cost) {
  if (password.find('\0') != std::string_view::npos) return fail("Password contains a NUL character");
  if (salt.size() != kBcryptSaltBytes) return fail("bcrypt error: the salt must be 16 bytes");

  // The setting is always "$2b$" with a two-digit cost, whatever version the stored text named.
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // Cleared before each library call so that errno_text cannot report an error left by earlier
  // code.
  errno = 0;
  if (!crypt_gensalt_rn("$2b$", cost, reinterpret_cast<const char*>(salt.data()), static_cast<int>(salt.size()),
                        setting, sizeof setting) ||
      setting[0] == '*') {
    return fail("bcrypt error: " + errno_text("cannot build the setting"));
  }

  std::unique_ptr<crypt_data, CryptDataWiper> work(new crypt_data{});
  BcryptKey key(password);
  errno = 0;
  const char* out = crypt_r(key.c_str(), setting, work.get());
  // The library signals failure by null or by a text starting with "*", which no real hash does;
  // both must be caught before the text is used as a hash.
  if (!out || out[0] == '*') return fail("bcrypt error: " + errno_text("hashing failed"));
  // out points into the work area, which is wiped and freed on return, so the text is copied
  // first.
  std::string text(out);
  // bcrypt_verify cuts this text at a fixed offset and depends on the exact length.
  if (text.size() != kHashTextChars) return fail("bcrypt error: unexpected hash length");
  return text;
}

Result<std::string> bcrypt_hash_password(std::string_view password, unsigned cost) {
  auto salt = os_random_bytes(kBcryptSaltBytes);
  if (!salt) return fail("Rand error: " + salt.error());
  return bcrypt_hash_with_salt(password, salt.value(), cost);
}

Result<bool> bcrypt_verify(std::string_view password, std::string_view hash) {
  auto stored = parse_bcrypt_hash(hash);
  if (!stored) return fail(stored.error());
  const BcryptHash& expected = stored.value();

  // The cost comes from the stored text, so hashes made at another cost than today's default still
  // verify. A password containing NUL ends here as an error, not as false.
  auto computed_text = bcrypt_hash_with_salt(password, expected.salt, expected.cost);
  if (!computed_text) return fail(computed_text.error());
  // The digest starts at 60 - 31 = 29, just after the 7-character prefix and the 22-character
  // salt.
  auto computed = bcrypt_base64_decode(std::string_view(computed_text.value()).substr(kHashTextChars - kDigestChars));
  if (!computed) return fail("Base64 error: " + computed.error());
  return constant_time_equal(computed.value(), expected.digest);
}

}  // namespace tessary
