#include "commands/password_commands.h"

#include "crypto/bcrypt.h"

namespace tessary {

namespace {

constexpr const char* kHashPassword = "hash_password";
constexpr const char* kVerifyPassword = "verify_password";

// Both bodies run inline: the dispatcher has already checked that every listed key holds text.
CommandResult hash_password(const Json& args, AppServices&) {
  auto password = read_text(args, kHashPassword, "password");
  if (!password) return fail(password.error());
  auto hash = bcrypt_hash_password(password.value(), kPasswordHashCost);
  if (!hash) return fail(hash.error());
  return Json(std::move(hash).value());
}

CommandResult verify_password(const Json& args, AppServices&) {
  auto password = read_text(args, kVerifyPassword, "password");
  if (!password) return fail(password.error());
  auto hash = read_text(args, kVerifyPassword, "hash");
  if (!hash) return fail(hash.error());
  auto matches = bcrypt_verify(password.value(), hash.value());
  if (!matches) return fail(matches.error());
  return Json(matches.value());
}

}  // namespace

std::vector<CommandSpec> password_commands() {
  return {
      {kHashPassword, RunMode::Inline, {{"password", ArgKind::Text}}, hash_password},
      {kVerifyPassword, RunMode::Inline, {{"password", ArgKind::Text}, {"hash", ArgKind::Text}}, verify_password},
  };
}

}  // namespace tessary
