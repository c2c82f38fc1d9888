/*
 * Reads calls line by line and answers each before reading the next, on a single runtime, so state
 * carries over between lines.
 */
#include "harness/session.h"

#include "ipc/page_call.h"
#include "ipc/responder.h"

namespace tessary::harness {

namespace {

const PageCallWording kSessionLineWording = {
    "invalid session line: not JSON",
    "invalid session line: expected an object with a string \"cmd\"",
};

}  // namespace

int run_session(HarnessRuntime& runtime, std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    // "\r" is in the set so that an empty line ending in CRLF is skipped too.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto request = read_page_call(line, kSessionLineWording);
    if (!request) {
      out << Responder::envelope_error(request.error()) << '\n' << std::flush;
      // A bad line gets an error envelope and the session goes on.
      continue;
    }
    out << runtime.call(std::move(request.value().cmd), std::move(request.value().args)) << '\n'
        << std::flush;
    // Checked after the answer is written and flushed; later input lines stay unread.
    if (auto code = runtime.exit_requested()) return *code;
  }
  return 0;
}

}  // namespace tessary::harness
