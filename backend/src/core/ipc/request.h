// One call from the page: a command name, its JSON arguments and the responder that answers it.
#pragma once

#include <string>

#include "ipc/responder.h"
#include "json.h"

namespace tessary {

struct Request {
  std::string cmd;
  Json args;
  ResponderPtr responder;
};

}  // namespace tessary
