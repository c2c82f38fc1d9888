/*
 * Turns argv into an Invocation, or into a one-line reason why it cannot. The first argument picks
 * a branch, and each branch checks its own operands before returning. Fields a branch does not set
 * keep the defaults from Invocation, which is how omitted arguments and an omitted port get their
 * values.
 */
#include "harness/cli.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "ipc/nesting.h"

namespace tessary::harness {

// This text is written by hand, so a change to the subcommands or options in parse_command_line
// has to be made here too.
const char* usage_text() {
  return R"(usage: tessary-harness <subcommand> ...

  call <command> [<json-args>]  run one command (arguments default to {}); prints one line
                                {"ok":true,"value":...} or {"ok":false,"error":"..."};
                                exit 0 on ok, 1 on error
  session                       read lines {"cmd":...,"args":...} from standard input and answer
                                each with one such line, in order; loaded databases and settings
                                are kept between lines; blank lines are skipped
  setup                         run the start-up setup step without a window (load the .env
                                files, repair an existing tessary.db)
  config                        print the application configuration as JSON
  assets                        list the embedded assets, one JSON object per line:
                                {"key":...,"mime":...,"size":<compressed>,"rawSize":<bytes>}
  serve <key>                   write the bytes the tessary:// scheme serves for <key>
                                (exit 1 when that is not a 200 answer)
  serve --headers <key>         print its status line and response headers instead
  http [--port N]               run the setup step, then serve the interface and the command
                                bridge on 127.0.0.1 (port 0 or none: a free port); the first
                                line printed is the base URL; runs until SIGTERM or SIGINT

call and session do not run the setup step: run `setup` first when that matters.
Folders and settings resolve as in the program (XDG_DATA_HOME, TMPDIR, .env files).
)";
}

namespace {

Result<int> parse_port(std::string_view text) {
  int port = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars stops at the first character that does not fit, so the end test is what refuses
  // "80x". Empty text and numbers too large for int set ec, and "-1" parses but fails the range
  // test. "0" passes.
  if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
    return fail("the port must be a number from 0 to 65535");
  }
  return port;
}

}  // namespace

Result<Invocation> parse_command_line(int argc, char** argv) {
  // Must come before rest is built: with argc below 2, argv + 2 would lie past argv + argc.
  if (argc < 2) return fail("no subcommand given");
  const std::string_view name = argv[1];
  // These views point into argv, so values that outlive the parsing are copied into std::string.
  const std::vector<std::string_view> rest(argv + 2, argv + argc);
  Invocation inv;

  if (name == "call") {
    if (rest.empty() || rest.size() > 2) return fail("call takes a command and optional JSON arguments");
    inv.subcommand = Subcommand::Call;
    inv.command = std::string(rest[0]);
    if (rest.size() == 2) {
      // Runs on the raw text before the parse, so a text it refuses is never built into a Json
      // tree.
      if (auto nesting = check_request_nesting(rest[1]); !nesting) return fail(nesting.error());
      // The final false turns exceptions off; bad text yields a discarded value, which the next
      // line tests. Any valid JSON passes here, not just an object: 5 or [1] is accepted.
      inv.args = Json::parse(rest[1], nullptr, false);
      if (inv.args.is_discarded()) return fail("the arguments are not valid JSON");
    }
    return inv;
  }
  if (name == "serve") {
    inv.subcommand = Subcommand::Serve;
    // The option is recognised only in front of the key, so "serve /index.html --headers" is
    // refused.
    if (rest.size() == 2 && rest[0] == "--headers") {
      inv.headers_only = true;
      inv.asset_key = std::string(rest[1]);
    } else if (rest.size() == 1 && rest[0] != "--headers") {
      inv.asset_key = std::string(rest[0]);
    } else {
      return fail("serve takes [--headers] and one asset key");
    }
    return inv;
  }
  if (name == "http") {
    inv.subcommand = Subcommand::Http;
    // The port stays 0, the same as with "--port 0".
    if (rest.empty()) return inv;
    if (rest.size() != 2 || rest[0] != "--port") return fail("http takes only --port N");
    auto port = parse_port(rest[1]);
    if (!port) return fail(port.error());
    inv.port = port.value();
    return inv;
  }

  struct Plain {
    std::string_view name;
    Subcommand subcommand;
  };
  // Subcommands without operands share one check through this table; a new one of that kind needs
  // only a row here, its enum value and its usage line.
  static constexpr Plain plain[] = {{"session", Subcommand::Session},
                                    {"setup", Subcommand::Setup},
                                    {"config", Subcommand::Config},
                                    {"assets", Subcommand::Assets}};
  for (const auto& p : plain) {
    if (name != p.name) continue;
    if (!rest.empty()) return fail(std::string(name) + " takes no operands");
    inv.subcommand = p.subcommand;
    return inv;
  }
  return fail("unknown subcommand " + std::string(name));
}

}  // namespace tessary::harness
