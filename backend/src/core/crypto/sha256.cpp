/*
 * Wraps an OpenSSL digest context for hashing data that arrives in pieces. create() hands out an
 * object already started; update() may then be called repeatedly before hex_digest() ends the run,
 * and reset() begins another on the same context. A moved-from object holds no context, so it may
 * only be assigned to or destroyed.
 */
#include "crypto/sha256.h"

#include <openssl/evp.h>

namespace tessary {

struct Sha256::Context {
  EVP_MD_CTX* ctx = nullptr;
  ~Context() {
    if (ctx != nullptr) EVP_MD_CTX_free(ctx);
  }
};

Sha256::Sha256(std::unique_ptr<Context> context) : context_(std::move(context)) {}
// Defaulted here, not in the header, because unique_ptr needs the complete Context type to delete
// it.
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

Result<Sha256> Sha256::create() {
  auto context = std::make_unique<Context>();
  context->ctx = EVP_MD_CTX_new();
  if (context->ctx == nullptr) return fail("cannot create a SHA-256 context");
  Sha256 hash(std::move(context));
  if (auto started = hash.reset(); !started) return fail(started.error());
  return hash;
}

Status Sha256::reset() {
  if (EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr) != 1) return fail("cannot start a SHA-256 digest");
  return ok_status();
}

Status Sha256::update(std::string_view bytes) {
  if (EVP_DigestUpdate(context_->ctx, bytes.data(), bytes.size()) != 1) return fail("cannot compute the SHA-256 digest");
  return ok_status();
}

Result<std::string> Sha256::hex_digest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_->ctx, digest, &length) != 1) return fail("cannot finish the SHA-256 digest");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // The high half comes first, so byte 0xAF becomes "af".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0F]);
  }
  return hex;
}

bool digests_match(std::string_view expected, std::string_view computed) {
  if (expected.size() != computed.size()) return false;
  // Setting bit 0x20 turns "A" (0x41) into "a" (0x61). The range test keeps other characters
  // apart, such as "@" and "`", which differ only in that bit.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (lower(expected[i]) != lower(computed[i])) return false;
  }
  return true;
}

}  // namespace tessary
