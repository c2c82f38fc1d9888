// Running a cloud command's network work so that nothing thrown inside it escapes as anything
// but the command's own "task failed" text.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "result.h"

namespace tessary {

// Runs `work` and answers its result; an exception thrown by it (memory exhausted, a JSON
// failure) becomes `failure_prefix` + its description.
template <typename Work>
auto run_blocking_work(const std::string& failure_prefix, Work&& work) -> decltype(work()) {
  try {
    return std::forward<Work>(work)();
  } catch (const std::exception& e) {
    return fail(failure_prefix + e.what());
  } catch (...) {
    return fail(failure_prefix + "unknown failure");
  }
}

}  // namespace tessary
