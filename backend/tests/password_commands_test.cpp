/*
 * Sends hash_password and verify_password requests through the page dispatcher and checks the
 * answers, from the bcrypt format down to the wording of argument errors. Requests go through
 * call(), which waits for the envelope; hash() and verify() build on it and reduce the envelope to
 * the part a test compares. The thread test bypasses call(), because with an idle pool the wait
 * would have nothing to wait for. New hashes cost 12, and stored ones are run up to cost 14.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/app_services.h"
#include "commands/command_list.h"
#include "runtime/task_pool.h"
#include "support/response_capture.h"

namespace tessary {
namespace {

// Runs page calls through the real dispatcher and keeps the envelope each one answers with.
class PasswordCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = build_app_context();
    ASSERT_TRUE(config.ok()) << config.error();
    app_.config = config.value();
  }

  // The delivery count is read after the wait, so a command that answers twice by then fails here
  // as well as one that stays silent. With no delivery the result is a null Json, and the calling
  // test goes on to its own checks.
  Json call(const std::string& cmd, Json args) {
    testing::ResponseCapture capture;
    handle_page_request(Request{cmd, std::move(args), capture.responder()}, app_);
    Json envelope = capture.wait();
    EXPECT_EQ(capture.deliveries(), 1) << cmd << " did not answer exactly once";
    return capture.deliveries() ? envelope : Json();
  }

  // A failed call is reported here and yields an empty string, so the test continues with a hash
  // that cannot verify.
  std::string hash(const std::string& password) {
    Json env = call("hash_password", {{"password", password}});
    EXPECT_EQ(env["ok"], true) << env.dump();
    return env.value("value", std::string());
  }

  // The answer of verify_password: true/false, or the error text.
  Json verify(const std::string& password, const std::string& stored) {
    // Returning the error text in place of the verdict lets one comparison cover both: expecting
    // false fails if the command answered with an error.
    Json env = call("verify_password", {{"password", password}, {"hash", stored}});
    return env["ok"] == true ? env["value"] : env["error"];
  }

  AppServices app_;
};

TEST_F(PasswordCommands, StoredHashesFarCostlierThanOursAreRefusedUnrun) {
  // Cost 17 takes seconds to check and freezes whatever waits on it; the salt and digest are valid.
  const std::string tail = "$N9qo8uLOickgx2ZMRZoMyeIjZAgcfl7p92ldGxad68LJZdL17lhWy";
  struct Case {
    std::string cost;
    std::string error;
  };
  // Two limits apply. Costs 15 to 31 are legal bcrypt but above the ceiling of 14, while 32 lies
  // outside bcrypt's own range and gets the other message.
  const Case cases[] = {
      {"15", "Hash cost 15 is above 14, the highest this program verifies"},
      {"17", "Hash cost 17 is above 14, the highest this program verifies"},
      {"31", "Hash cost 31 is above 14, the highest this program verifies"},
      {"32", "Cost needs to be between 4 and 31, got 32"},
  };
  for (const auto& c : cases) EXPECT_EQ(verify("secret", "$2b$" + c.cost + tail), c.error) << c.cost;
  // The same salt and digest at cost 4 are run and give a plain false, so the refusals above come
  // from the cost alone.
  EXPECT_EQ(verify("secret", "$2b$04" + tail), false);
}

TEST_F(PasswordCommands, HashingAndVerifyingRunOffTheDeliveringThread) {
  // A pool with no workers keeps every posted task: a command run inline would answer at once.
  auto idle = std::make_unique<TaskPool>(0);
  // app_ holds a bare pointer while this test owns the pool.
  app_.tasks = idle.get();
  const std::string stored = "$2b$04$N9qo8uLOickgx2ZMRZoMyeIjZAgcfl7p92ldGxad68LJZdL17lhWy";
  for (auto [cmd, args] : {std::pair<std::string, Json>{"hash_password", {{"password", "x"}}},
                           {"verify_password", {{"password", "x"}, {"hash", stored}}}}) {
    testing::ResponseCapture capture;
    handle_page_request(Request{cmd, args, capture.responder()}, app_);
    EXPECT_EQ(capture.deliveries(), 0) << cmd << " ran on the thread that delivers messages";
  }
  // The fixture outlives idle, so the pointer is cleared before the pool is destroyed at the end
  // of this test.
  app_.tasks = nullptr;
}

TEST_F(PasswordCommands, HashIsCost12TwoBAndVerifies) {
  // The empty password is accepted like any other, and the last one has two- and three-byte UTF-8
  // characters.
  for (const std::string password : {"", "Tessary!2024", "p\xc3\xa4ssw\xc3\xb6rd \xe2\x9c\x93"}) {
    std::string stored = hash(password);
    EXPECT_EQ(stored.size(), 60u) << stored;
    EXPECT_EQ(stored.substr(0, 7), "$2b$12$") << stored;
    EXPECT_EQ(verify(password, stored), true) << password;
    // One added space must change the verdict, which shows that passwords are not trimmed.
    EXPECT_EQ(verify(password + " ", stored), false) << password;
  }
}

TEST_F(PasswordCommands, SamePasswordGetsFreshSalts) {
  std::string first = hash("same");
  // The salt is stored inside the hash, so two different strings can both verify the same
  // password.
  std::string second = hash("same");
  EXPECT_NE(first, second);
  EXPECT_EQ(verify("same", first), true);
  EXPECT_EQ(verify("same", second), true);
}

TEST_F(PasswordCommands, PasswordsAgreeingIn72BytesShareAHash) {
  // bcrypt reads at most 72 bytes of a password. The prefix fills them, so both endings are
  // ignored without an error. Dropping one k leaves 71 bytes, which is a different key.
  const std::string prefix(72, 'k');
  std::string stored = hash(prefix + "first ending");
  EXPECT_EQ(verify(prefix + "another ending", stored), true);
  EXPECT_EQ(verify(prefix, stored), true);
  EXPECT_EQ(verify(prefix.substr(1), stored), false);
}

TEST_F(PasswordCommands, EveryVersionLabelVerifiesTheSameHash) {
  // Bytes above 0x7f are where a sign-extending bcrypt variant, the one the 2x label stands for,
  // would compute another digest. An ASCII password could not show that the labels are treated
  // alike.
  const std::string password = "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c \xc3\xa9t\xc3\xa9";  // non-ASCII
  std::string stored = hash(password);
  for (const char* version : {"2a", "2b", "2x", "2y"}) {
    // substr(3) drops "$2b" and keeps "$12$" with the salt and digest, so "2y" gives "$2y$12$...".
    std::string relabelled = "$" + std::string(version) + stored.substr(3);
    EXPECT_EQ(verify(password, relabelled), true) << relabelled;
  }
}

// A fixed hash from another implementation catches a mistake that hashing and verifying share,
// which the round-trip tests would miss.
TEST_F(PasswordCommands, VerifiesBcryptjsHashAtCost12) {
  const std::string stored = "$2b$12$PMdDAUbudGirjSAXqA8qq.mwybFJgfIo6KteqrZZEpLWawKlPKZ6y";  // bcryptjs 3.0.3
  EXPECT_EQ(verify("Tessary!2024", stored), true);
  EXPECT_EQ(verify("tessary!2024", stored), false);
}

// A damaged stored hash has to be told apart from a wrong password, so it answers with an error
// and not with false.
TEST_F(PasswordCommands, MalformedHashIsAnErrorNotAFalse) {
  EXPECT_EQ(verify("x", "abc"), "Invalid hash: abc");
  // Well formed except for the label, so the prefix check is what refuses it.
  EXPECT_EQ(verify("x", "$2c$12$PMdDAUbudGirjSAXqA8qq.mwybFJgfIo6KteqrZZEpLWawKlPKZ6y"), "Invalid Prefix: 2c");
}

TEST_F(PasswordCommands, NulInPasswordIsRefusedByBoth) {
  // The explicit length keeps the NUL and what follows; built from the bare literal, the string
  // would end at "abc".
  const std::string with_nul("abc\0def", 7);
  Json hashed = call("hash_password", {{"password", with_nul}});
  EXPECT_EQ(hashed, (Json{{"ok", false}, {"error", "Password contains a NUL character"}}));
  EXPECT_EQ(verify(with_nul, "$2b$04$xc5lyHY6HXbLtJpOomm6hewu8OyVv4aga3SrzIqE6ni1/LYefnaPe"),
            "Password contains a NUL character");
}

TEST_F(PasswordCommands, ArgumentErrors) {
  struct Case {
    const char* cmd;
    Json args;
    std::string error;
  };
  const std::string hp = "invalid args `password` for command `hash_password`: ";
  const std::string vp = "invalid args `password` for command `verify_password`: ";
  const std::string vh = "invalid args `hash` for command `verify_password`: ";
  // Arguments are read in order, password before hash: the row with password true and no hash
  // reports the password. Keys and command names are case-sensitive, and an args list counts as
  // having no keys.
  const std::vector<Case> cases = {
      {"hash_password", Json::object(), hp + "command hash_password missing required key password"},
      {"hash_password", Json::array(), hp + "command hash_password missing required key password"},
      {"hash_password", {{"Password", "x"}}, hp + "command hash_password missing required key password"},
      {"hash_password", {{"password", 5}}, hp + "invalid type: integer, expected a string"},
      {"hash_password", {{"password", nullptr}}, hp + "invalid type: null, expected a string"},
      {"verify_password", {{"hash", "abc"}}, vp + "command verify_password missing required key password"},
      {"verify_password", {{"password", "x"}}, vh + "command verify_password missing required key hash"},
      {"verify_password", {{"password", true}}, vp + "invalid type: boolean, expected a string"},
      {"verify_password", {{"password", "x"}, {"hash", Json::array()}}, vh + "invalid type: sequence, expected a string"},
      {"Hash_Password", {{"password", "x"}}, "Command Hash_Password not found"},
  };
  for (const auto& c : cases) {
    Json env = call(c.cmd, c.args);
    // Comparing the whole envelope also catches a stray "value" beside the error.
    EXPECT_EQ(env, (Json{{"ok", false}, {"error", c.error}})) << c.cmd << " " << c.args.dump();
  }
}

}  // namespace
}  // namespace tessary
