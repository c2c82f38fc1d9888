// The harness's command line: which subcommand to run and with what.
#pragma once

#include <string>

#include "json.h"
#include "result.h"

namespace tessary::harness {

enum class Subcommand { Call, Session, Setup, Config, Assets, Serve, Http };

struct Invocation {
  Subcommand subcommand = Subcommand::Config;
  std::string command;           // call
  Json args = Json::object();    // call
  std::string asset_key;         // serve
  bool headers_only = false;     // serve --headers
  int port = 0;                  // http; 0 picks a free port
};

// Parses argv. Fails with a one-line reason on an unknown subcommand, a missing or extra
// operand, arguments that are not JSON, or a port outside 0–65535.
Result<Invocation> parse_command_line(int argc, char** argv);

// The usage text printed on standard error after a bad command line.
const char* usage_text();

}  // namespace tessary::harness
