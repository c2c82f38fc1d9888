#include "harness/session.h"

#include "ipc/nesting.h"
#include "ipc/responder.h"

namespace tessary::harness {

Result<SessionLine> parse_session_line(const std::string& line) {
  if (auto nesting = check_request_nesting(line); !nesting) return fail(nesting.error());
  Json request = Json::parse(line, nullptr, false);
  if (request.is_discarded()) return fail("invalid session line: not JSON");
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
    return fail("invalid session line: expected an object with a string \"cmd\"");
  }
  SessionLine parsed{request["cmd"].get<std::string>(), Json::object()};
  if (auto args = request.find("args"); args != request.end()) parsed.args = std::move(*args);
  return parsed;
}

int run_session(HarnessRuntime& runtime, std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto request = parse_session_line(line);
    if (!request) {
      out << Responder::envelope_error(request.error()) << '\n' << std::flush;
      continue;
    }
    out << runtime.call(std::move(request.value().cmd), std::move(request.value().args)) << '\n'
        << std::flush;
    if (auto code = runtime.exit_requested()) return *code;
  }
  return 0;
}

}  // namespace tessary::harness
