// Reading one page call, {"cmd": text, "args": …}, from the JSON text an entry point received.
// The desktop shell and both harness entry points (the `session` lines and the HTTP bridge) read
// calls here; each words a refused call its own way.
#pragma once

#include <string>
#include <string_view>

#include "json.h"
#include "result.h"

namespace tessary {

struct PageCall {
  std::string cmd;
  // {} when the call gave none; any other value as given, for the command's argument check to
  // refuse when it is not an object.
  Json args;
};

// The texts an entry point answers a refused call with.
struct PageCallWording {
  std::string not_json;    // the text is not JSON
  std::string not_a_call;  // JSON, but not an object with a string "cmd"
};

// Fails with the nesting text of ipc/nesting.h when the text nests too deep (checked before it is
// parsed), else with the wording's text for text that is not JSON or not a call.
Result<PageCall> read_page_call(std::string_view text, const PageCallWording& wording);

}  // namespace tessary
