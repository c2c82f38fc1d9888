// SHA-256 of a byte stream, for checking a downloaded installer against its manifest.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "result.h"

namespace tessary {

class Sha256 {
 public:
  // Fails only when the crypto library cannot provide the digest.
  static Result<Sha256> create();

  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  ~Sha256();

  // Starts over, forgetting every byte given so far.
  Status reset();
  Status update(std::string_view bytes);
  // The digest of the bytes so far as 64 lower-case hexadecimal digits; the object then needs a
  // reset before further use.
  Result<std::string> hex_digest();

 private:
  struct Context;
  explicit Sha256(std::unique_ptr<Context> context);
  std::unique_ptr<Context> context_;
};

// True when both texts have the same length and are equal with ASCII letters compared without
// regard to case ("ABC…" matches "abc…").
bool digests_match(std::string_view expected, std::string_view computed);

}  // namespace tessary
