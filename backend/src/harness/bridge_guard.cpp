/*
 * Creates the run's token and decides which requests may go on. A guard keeps that token with the
 * authority and the origin derived from it; one check compares where a request is addressed, the
 * other where a bridge call comes from and what token it carries.
 */
#include "harness/bridge_guard.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace tessary::harness {

namespace {

// Compares without an early exit, so the time taken says nothing about the token.
bool same_secret(const std::string& expected, const char* given) {
  if (given == nullptr) return false;
  const std::size_t n = std::strlen(given);
  unsigned char diff = n == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // A shorter given string is padded with zeros, so it is never read past its end; a longer one
    // already failed on length.
    diff |= static_cast<unsigned char>(expected[i] ^ (i < n ? given[i] : 0));
  }
  return diff == 0;
}

}  // namespace

Result<std::string> random_token() {
  unsigned char bytes[32];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(std::string("cannot read random bytes: ") + std::strerror(errno));
    }
    // getrandom may return fewer bytes than asked, so the loop continues from where it stopped.
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    // High half first: the byte 0xAF becomes "af".
    token += kHex[b >> 4];
    token += kHex[b & 0x0f];
  }
  return token;
}

// origin_ reads the member authority_, as the parameter has been moved from by then. This works
// only while authority_ is declared before origin_ in the class.
BridgeGuard::BridgeGuard(std::string token, std::string authority)
    : token_(std::move(token)), authority_(std::move(authority)), origin_("http://" + authority_) {}

bool BridgeGuard::request_allowed(const std::vector<std::string>& hosts, const std::string& target_authority) const {
  return hosts.size() == 1 && hosts.front() == authority_ && target_authority == authority_;
}

bool BridgeGuard::call_allowed(const char* origin, const char* token) const {
  const bool from_our_origin = origin != nullptr && origin_ == origin;
  const bool token_ok = same_secret(token_, token);
  return from_our_origin && token_ok;
}

}  // namespace tessary::harness
