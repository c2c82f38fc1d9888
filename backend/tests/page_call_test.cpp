/*
 * Feeds a table of raw page messages to read_page_call and checks either the command name and args
 * it yields or the exact refusal text. The wordings for "does not parse" and "parses but holds no
 * text cmd" come from the caller, so two placeholder texts show which branch refused. The nesting
 * refusal has its own fixed text and does not pass through the wording.
 */
#include <gtest/gtest.h>

#include <string>

#include "ipc/page_call.h"

namespace tessary {
namespace {

TEST(PageCall, ReadsTheCallOrWordsTheRefusal) {
  const PageCallWording wording = {"NOT JSON", "NOT A CALL"};
  // 300 lists inside the outer object make 301 levels, past the limit of 256. The text is balanced
  // and would parse, so its depth alone gets it refused.
  const std::string deep = "{\"cmd\":\"x\",\"args\":" + std::string(300, '[') + std::string(300, ']') + "}";
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // empty: read
    // Refusal rows leave cmd and args at their defaults, because the loop moves on before
    // comparing them.
    std::string cmd = {};
    Json args = {};
  };
  // A missing args key and a null one differ: the first becomes {}, the second stays null. Lists
  // and text pass through too, so checking the kind of args is left to whoever receives the call.
  const Case cases[] = {
      {"a call", R"({"cmd":"hash_password","args":{"password":"p"}})", "", "hash_password", {{"password", "p"}}},
      {"other keys are ignored", R"({"args":{},"cmd":"plugin:app|version","id":7})", "", "plugin:app|version",
       Json::object()},
      {"no args mean {}", R"({"cmd":"plugin:app|version"})", "", "plugin:app|version", Json::object()},
      {"args that are a list pass as given", R"({"cmd":"c","args":[1,2]})", "", "c", Json::array({1, 2})},
      {"args that are text pass as given", R"({"cmd":"c","args":"x"})", "", "c", "x"},
      {"args that are null pass as given", R"({"cmd":"c","args":null})", "", "c", nullptr},
      {"an empty name is still a name", R"({"cmd":""})", "", "", Json::object()},
      {"no cmd", R"({"args":{}})", "NOT A CALL"},
      {"cmd a number", R"({"cmd":1,"args":{}})", "NOT A CALL"},
      {"cmd null", R"({"cmd":null})", "NOT A CALL"},
      {"cmd an object", R"({"cmd":{"name":"c"}})", "NOT A CALL"},
      {"a list", R"(["plugin:app|version"])", "NOT A CALL"},
      {"a text", R"("plugin:app|version")", "NOT A CALL"},
      {"a number", "7", "NOT A CALL"},
      {"not JSON", "not json", "NOT JSON"},
      {"cut short", R"({"cmd":"c","args":)", "NOT JSON"},
      {"trailing text", R"({"cmd":"c"} x)", "NOT JSON"},
      {"nothing", "", "NOT JSON"},
      {"nested too deep", deep, "invalid request: nested deeper than 256 levels"},
      {"too deep and never closed", std::string(60000, '['), "invalid request: nested deeper than 256 levels"},
  };
  for (const auto& c : cases) {
    auto call = read_page_call(c.text, wording);
    if (!c.error.empty()) {
      ASSERT_FALSE(call.ok()) << c.name;
      EXPECT_EQ(call.error(), c.error) << c.name;
      continue;
    }
    // The assertion ends the test before value() is asked of a read that failed.
    ASSERT_TRUE(call.ok()) << c.name << ": " << call.error();
    EXPECT_EQ(call.value().cmd, c.cmd) << c.name;
    EXPECT_EQ(call.value().args, c.args) << c.name;
  }
}

}  // namespace
}  // namespace tessary
