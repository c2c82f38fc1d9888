// The `session` subcommand: many calls over one runtime, one JSON line each way.
#pragma once

#include <istream>
#include <ostream>

#include "harness/harness_runtime.h"

namespace tessary::harness {

// Answers every request line with one envelope line, each before the next line is read, until
// the input ends (exit code 0) or a command ends the program (its exit code). Blank lines are
// skipped; a malformed line is answered with an error envelope and the session goes on. A line
// is a call {"cmd":"…","args":…} as ipc/page_call.h reads it.
int run_session(HarnessRuntime& runtime, std::istream& in, std::ostream& out);

}  // namespace tessary::harness
