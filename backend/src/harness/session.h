// The `session` subcommand: many calls over one runtime, one JSON line each way.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "harness/harness_runtime.h"
#include "result.h"

namespace tessary::harness {

struct SessionLine {
  std::string cmd;
  Json args;
};

// Reads one request line {"cmd":"…","args":…}; absent args mean {}. Fails with the error text
// to answer when the line is not JSON or has no string "cmd".
Result<SessionLine> parse_session_line(const std::string& line);

// Answers every request line with one envelope line, each before the next line is read, until
// the input ends (exit code 0) or a command ends the program (its exit code). Blank lines are
// skipped; a malformed line is answered with an error envelope and the session goes on.
int run_session(HarnessRuntime& runtime, std::istream& in, std::ostream& out);

}  // namespace tessary::harness
