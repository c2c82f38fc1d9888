// The `http` subcommand: the embedded interface and the command bridge on the loopback address,
// for browser tests.
#pragma once

#include <cstdio>

#include "harness/harness_runtime.h"

namespace tessary::harness {

// Listens on 127.0.0.1:port (0 picks a free port), writes the base URL
// ("http://127.0.0.1:<port>/") as the first line of url_out and flushes it, then serves until
// SIGTERM or SIGINT, or until a command ends the program once its answer has been sent.
// Answers the exit code: 0 after a signal, the command's code after an exit, 1 when the server
// cannot start (the reason goes to standard error).
int run_http_server(HarnessRuntime& runtime, int port, std::FILE* url_out);

}  // namespace tessary::harness
