/*
 * Turns received text into a command name and arguments, stopping at the first failed check.
 */
#include "ipc/page_call.h"

#include "ipc/nesting.h"

namespace tessary {

Result<PageCall> read_page_call(std::string_view text, const PageCallWording& wording) {
  if (auto nesting = check_request_nesting(text); !nesting) return fail(nesting.error());
  // With exceptions off, malformed text yields a discarded value, which has to be tested before
  // any other use.
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return fail(wording.not_json);
  if (!parsed.is_object()) return fail(wording.not_a_call);
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return fail(wording.not_a_call);
  auto args = parsed.find("args");
  return PageCall{cmd->get<std::string>(), args == parsed.end() ? Json::object() : std::move(*args)};
}

}  // namespace tessary
