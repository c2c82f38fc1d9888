#include "commands/password_commands.h"

#include "crypto/bcrypt.h"

namespace tessary {

namespace {

constexpr const char* kHashPassword = "hash_password";
constexpr const char* kVerifyPassword = "verify_password";

// A stored hash may arrive through a restore or a pull. This program writes cost 12 and each step
// up doubles the time, so a far costlier hash would hold a worker for minutes.
constexpr unsigned kMaxStoredHashCost = 14;

// Both bodies run on the task pool, never on the thread that delivers the page's messages: a
// hash takes a quarter of a second. The dispatcher has already checked that every listed key
// holds text.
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
  auto parsed = parse_bcrypt_hash(hash.value());
  if (!parsed) return fail(parsed.error());
  if (parsed.value().cost > kMaxStoredHashCost) {
    return fail("Hash cost " + std::to_string(parsed.value().cost) + " is above " +
                std::to_string(kMaxStoredHashCost) + ", the highest this program verifies");
  }
  auto matches = bcrypt_verify(password.value(), hash.value());
  if (!matches) return fail(matches.error());
  return Json(matches.value());
}

}  // namespace

std::vector<CommandSpec> password_commands() {
  return {
      {kHashPassword, RunMode::Task, {{"password", ArgKind::Text}}, hash_password},
      {kVerifyPassword, RunMode::Task, {{"password", ArgKind::Text}, {"hash", ArgKind::Text}}, verify_password},
  };
}

}  // namespace tessary
