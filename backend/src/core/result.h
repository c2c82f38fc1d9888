// A value or a user-readable error text. Commands answer with these; no exception crosses
// the command boundary.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tessary {

// The text is what the user reads; the code, when the failing layer gives one, lets a caller
// tell kinds of failure apart without reading the text (0: none).
struct Error {
  std::string text;
  int code = 0;
};

inline Error fail(std::string text, int code = 0) { return Error{std::move(text), code}; }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_).text; }
  int error_code() const { return std::get<1>(state_).code; }

 private:
  std::variant<T, Error> state_;
};

// Result of an operation that produces nothing on success.
struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace tessary
