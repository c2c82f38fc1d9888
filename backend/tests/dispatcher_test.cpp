/*
 * Follows a page request from its command name and JSON arguments to its one answer envelope. The
 * argument checks come first by themselves, then whole requests through handle_page_request, then
 * dispatch_from_table with small tables built in the test, and last the responder alone. Requests
 * carry a responder from a ResponseCapture and the tests wait on that capture, so answers given
 * inline and answers from a worker are checked in the same way. The URL opener is replaced by a
 * recorder, so a test can tell whether a refused request reached it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/app_config.h"
#include "commands/command_list.h"
#include "ipc/dispatcher.h"
#include "platform/url_opener.h"
#include "runtime/task_pool.h"
#include "support/response_capture.h"

namespace tessary {
namespace {

using testing::error_envelope;
using testing::ok_envelope;
using testing::ResponseCapture;

// Reports success for each call and keeps the calls in order. Reveals get the prefix "reveal:", so
// one list can tell the two kinds apart.
struct RecordingOpener : UrlOpener {
  std::vector<std::string> opened;
  Status open_url(const std::string& url) override {
    opened.push_back(url);
    return ok_status();
  }
  Status reveal_item_in_dir(const std::string& path) override {
    opened.push_back("reveal:" + path);
    return ok_status();
  }
};

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    app.config = build_app_context().value();
    // The services hold a plain pointer, so the recorder has to live as long as they do; both are
    // members of the fixture.
    app.opener = &opener;
  }

  Json call(const std::string& cmd, Json args = Json::object()) {
    ResponseCapture capture;
    handle_page_request(Request{cmd, std::move(args), capture.responder()}, app);
    // Waiting comes before counting, because a command may answer from another thread and the
    // count could still be 0 here.
    Json answer = capture.wait();
    EXPECT_EQ(capture.deliveries(), 1) << cmd;
    return answer;
  }

  AppServices app;
  RecordingOpener opener;
};

TEST(Args, ErrorsNameKeyCommandAndDetail) {
  struct Case {
    Json args;
    ArgKind kind;
    std::string error;  // empty: accepted
  };
  const std::string prefix = "invalid args `k` for command `c`: ";
  const std::string missing = prefix + "command c missing required key k";
  // Absent and null differ for a required kind: {} gives the missing-key text, while {"k": null}
  // gives "invalid type: null". The optional kinds accept both. Arguments that are no object at
  // all, such as an array or null, read as a missing key, and a key nobody asked for is ignored.
  const Case cases[] = {
      {Json::object(), ArgKind::Text, missing},
      {Json::array(), ArgKind::Text, missing},
      {nullptr, ArgKind::Text, missing},
      {{{"k", 5}}, ArgKind::Text, prefix + "invalid type: integer, expected a string"},
      {{{"k", 2.5}}, ArgKind::Text, prefix + "invalid type: floating point, expected a string"},
      {{{"k", nullptr}}, ArgKind::Text, prefix + "invalid type: null, expected a string"},
      {{{"k", Json::array()}}, ArgKind::Text, prefix + "invalid type: sequence, expected a string"},
      {{{"k", Json::object()}}, ArgKind::Text, prefix + "invalid type: map, expected a string"},
      {{{"k", "v"}, {"extra", 1}}, ArgKind::Text, ""},
      {Json::object(), ArgKind::OptionalText, ""},
      {{{"k", nullptr}}, ArgKind::OptionalText, ""},
      {{{"k", true}}, ArgKind::OptionalText, prefix + "invalid type: boolean, expected a string"},
      {{{"k", "true"}}, ArgKind::Boolean, prefix + "invalid type: string, expected a boolean"},
      {{{"k", false}}, ArgKind::Boolean, ""},
      {Json::object(), ArgKind::Boolean, missing},
      {Json::object(), ArgKind::OptionalBoolean, ""},
      {{{"k", nullptr}}, ArgKind::OptionalBoolean, ""},
      {{{"k", true}}, ArgKind::OptionalBoolean, ""},
      {{{"k", 1}}, ArgKind::OptionalBoolean, prefix + "invalid type: integer, expected a boolean"},
      {{{"k", Json::object()}}, ArgKind::List, prefix + "invalid type: map, expected a sequence"},
      {{{"k", Json::array()}}, ArgKind::List, ""},
  };
  for (const auto& c : cases) {
    auto checked = check_arg(c.args, "c", ArgSpec{"k", c.kind});
    // An accepted argument becomes empty text, the table's mark for acceptance, so one comparison
    // serves both outcomes.
    EXPECT_EQ(checked.ok() ? std::string() : checked.error(), c.error) << c.args.dump();
  }
}

// The error goes back to the page, so it may name the JSON type but not the content: here it can
// say "string", never the text that was sent.
TEST(Args, TypeErrorNeverEchoesTheValue) {
  auto r = read_bool({{"silent", "hunter2"}}, "download_and_run_installer", "silent");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().find("hunter2"), std::string::npos);
}

TEST(Args, OptionalTextReadsAbsentAndNullAsNoValue) {
  // The first value() takes the successful result and has_value() looks at the optional inside it,
  // so "no value" is a success and not an error.
  EXPECT_FALSE(read_optional_text(Json::object(), "c", "since").value().has_value());
  EXPECT_FALSE(read_optional_text({{"since", nullptr}}, "c", "since").value().has_value());
  EXPECT_EQ(read_optional_text({{"since", "x"}}, "c", "since").value(), "x");
}

// A command cannot tell absent, null and false apart through this reader; one that needs the
// difference has to look at the arguments itself.
TEST(Args, OptionalBooleanReadsAbsentAndNullAsFalse) {
  EXPECT_FALSE(read_optional_bool(Json::object(), "c", "keep").value());
  EXPECT_FALSE(read_optional_bool({{"keep", nullptr}}, "c", "keep").value());
  EXPECT_FALSE(read_optional_bool({{"keep", false}}, "c", "keep").value());
  EXPECT_TRUE(read_optional_bool({{"keep", true}}, "c", "keep").value());
}

TEST_F(DispatcherTest, UnknownAndMiscasedNamesAreNotFound) {
  // Names match exactly, so a capital or a trailing blank makes another name. "plugin" without its
  // colon is not taken for a built-in call, which is why it reads "not found" and not "not
  // allowed".
  for (const char* name : {"nope", "Hash_Password", "hash_password ", "", "plugin"}) {
    EXPECT_EQ(call(name), error_envelope(std::string("Command ") + name + " not found"));
  }
}

TEST_F(DispatcherTest, BuiltinsPassTheCapabilityFirst) {
  // The version is written out, so this line changes whenever the version the application reports
  // does.
  EXPECT_EQ(call("plugin:app|version"), ok_envelope("1.3.4"));
  // A "plugin:" name outside the capability gets its own error text. The last one differs from the
  // permitted call above by a single capital.
  for (const char* refused : {"plugin:fs|read_text_file", "plugin:shell|execute", "plugin:sql|attach", "plugin:app|Version"}) {
    EXPECT_EQ(call(refused), error_envelope(std::string("Command ") + refused + " not allowed by the window's capability"));
  }
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(DispatcherTest, OpenerOpensOnlyTheUpdateSite) {
  // Taken from the configuration, so the cases follow the update site if it changes.
  const std::string host = app.config.update_site.host;
  struct Case {
    std::string url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://www." + host, true},
      {"https://" + host, true},
      {"https://www." + host + "/downloads/Tessary-Demo.exe", true},
      {"https://" + host + "/", true},
      {"https://www." + host + "/a?b=c#d", true},
      {"http://www." + host + "/", false},
      {"https://www." + host + ".evil.example/", false},
      {"https://www." + host + "@evil.example/", false},
      {"https://user@www." + host + "/", false},
      {"https://www." + host + ":8443/", false},
      {"https://www." + host + "evil/", false},
      {"https://www." + host + "/ x", false},
      {"https://www." + host + "/\nx", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // The recorder lives for the whole test, so it is emptied to make the list show this case
    // alone.
    opener.opened.clear();
    Json answer = call("plugin:opener|open_url", {{"url", c.url}});
    if (c.allowed) {
      EXPECT_EQ(answer, ok_envelope(nullptr)) << c.url;
      EXPECT_EQ(opener.opened, std::vector<std::string>{c.url});
    } else {
      EXPECT_EQ(answer, error_envelope("Not allowed to open url " + c.url)) << c.url;
      // The error text by itself would not prove that the refusal came before the opener was
      // called.
      EXPECT_TRUE(opener.opened.empty()) << c.url;
    }
  }
}

TEST_F(DispatcherTest, OpenerArgumentErrors) {
  EXPECT_EQ(call("plugin:opener|open_url", {{"url", 7}}),
            error_envelope("invalid args `url` for command `plugin:opener|open_url`: invalid type: integer, expected a string"));
}

// Goes straight to dispatch_from_table, so a test can use its own entries and command names
// without the capability check or the real tables.
class TableDispatchTest : public DispatcherTest {
 protected:
  Json run(const std::vector<CommandSpec>& table, const std::string& cmd, Json args) {
    ResponseCapture capture;
    // The return value must be true even when the arguments are wrong or the body fails, since
    // such a request has been answered and needs no other table.
    bool handled = dispatch_from_table(table, Request{cmd, std::move(args), capture.responder()}, app);
    EXPECT_TRUE(handled);
    Json answer = capture.wait();
    EXPECT_EQ(capture.deliveries(), 1);
    return answer;
  }
};

TEST_F(TableDispatchTest, FirstBadArgumentAnswersAndTheBodyDoesNotRun) {
  std::atomic<int> runs{0};
  std::vector<CommandSpec> table = {{"two_args", RunMode::Inline, {{"a", ArgKind::Text}, {"b", ArgKind::Boolean}},
                                     [&](const Json&, AppServices&) -> CommandResult {
                                       ++runs;
                                       return Json("ran");
                                     }}};
  // Both arguments are wrong here, a missing and b a string, yet only a is named: checking follows
  // the order of the specification and stops at the first error.
  EXPECT_EQ(run(table, "two_args", {{"b", "x"}}),
            error_envelope("invalid args `a` for command `two_args`: command two_args missing required key a"));
  EXPECT_EQ(run(table, "two_args", {{"a", "x"}, {"b", "x"}}),
            error_envelope("invalid args `b` for command `two_args`: invalid type: string, expected a boolean"));
  // Read before the valid call below, which does run the body and would raise the count.
  EXPECT_EQ(runs.load(), 0);
  EXPECT_EQ(run(table, "two_args", {{"a", "x"}, {"b", true}}), ok_envelope("ran"));
}

TEST_F(TableDispatchTest, TaskCommandsRunOffTheCallingThreadAndAnswerOnce) {
  // The pool is local while the services keep its address, so requests have to finish inside this
  // test; run() sees to that by waiting for each answer.
  TaskPool pool(2);
  app.tasks = &pool;
  const auto caller = std::this_thread::get_id();
  std::vector<CommandSpec> table = {
      {"where", RunMode::Task, {}, [&](const Json&, AppServices&) -> CommandResult {
         return Json(std::this_thread::get_id() == caller ? "caller" : "worker");
       }},
      {"fails", RunMode::Task, {}, [](const Json&, AppServices&) -> CommandResult { return fail("cloud said no"); }},
      {"throws", RunMode::Task, {}, [](const Json&, AppServices&) -> CommandResult {
         // An exception that left a thread's function would end the whole process, so it has to be
         // caught on the worker and turned into an error answer.
         throw std::runtime_error("boom");
       }},
  };
  EXPECT_EQ(run(table, "where", Json::object()), ok_envelope("worker"));
  EXPECT_EQ(run(table, "fails", Json::object()), error_envelope("cloud said no"));
  EXPECT_EQ(run(table, "throws", Json::object()), error_envelope("internal error: boom"));
}

TEST(Responder, AnswersExactlyOnceEvenWhenDropped) {
  {
    ResponseCapture capture;
    auto r = capture.responder();
    // The first answer wins and the later reject is dropped without a trace, so code that answers
    // twice cannot change what the page gets.
    r->resolve("first");
    r->reject("second");
    EXPECT_EQ(capture.wait(), ok_envelope("first"));
    EXPECT_EQ(capture.deliveries(), 1);
  }
  {
    ResponseCapture capture;
    // Letting go of the responder sends an error by itself, so a command that forgets to answer
    // does not leave the page waiting.
    capture.responder().reset();  // dropped without an answer
    EXPECT_EQ(capture.wait(), error_envelope("internal error: command ended without an answer"));
  }
}

TEST(Responder, InvalidUtf8NeverBreaksTheEnvelope) {
  ResponseCapture capture;
  // The byte ff cannot occur in UTF-8, and the JSON library by default throws when it writes such
  // a string. It is replaced by U+FFFD, whose bytes are ef bf bd.
  capture.responder()->resolve(std::string("ab\xff"));
  EXPECT_EQ(capture.wait(), ok_envelope("ab\xef\xbf\xbd"));
}

TEST(Responder, AnswerFromAWorkerArrivesOnTheMainContext) {
  ResponseCapture capture;
  auto r = capture.responder();
  // The join means resolve() has returned before wait() starts, so the answer has to be held until
  // the main context runs.
  std::thread([r] { r->resolve(42); }).join();
  EXPECT_EQ(capture.wait(), ok_envelope(42));
}

}  // namespace
}  // namespace tessary
