/*
 * Turns a connection string into a checked file name, then joins that name to the absolute data
 * folder. The join does no checking of its own, so it relies on being given a name that passed the
 * first step.
 */
#include "sql/database_name.h"

#include <algorithm>
#include <system_error>

namespace tessary {

namespace {

constexpr std::string_view kScheme = "sqlite:";
constexpr std::size_t kMaxNameLength = 255;

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

}  // namespace

Result<std::string> database_file_name(const std::string& db_url) {
  auto refuse = [&] {
    return fail("invalid database name " + db_url + ": expected \"sqlite:\" followed by a plain file name");
  };
  if (db_url.rfind(kScheme, 0) != 0) return refuse();
  std::string name = db_url.substr(kScheme.size());
  if (name.empty() || name.size() > kMaxNameLength) return refuse();
  if (!std::all_of(name.begin(), name.end(), is_name_char)) return refuse();
  // The character check lets dots through, so they are limited here: "sqlite:a.db" gives "a.db",
  // while "sqlite:.a" and "sqlite:a..b" are refused. front() needs the empty-name check above.
  if (name.front() == '.' || name.find("..") != std::string::npos) return refuse();
  return name;
}

Result<std::filesystem::path> database_file_path(const std::filesystem::path& data_dir,
                                                 const std::string& file_name) {
  std::error_code ec;
  auto dir = std::filesystem::absolute(data_dir, ec);
  if (ec) return fail("cannot resolve the application data folder: " + ec.message());
  return dir / file_name;
}

}  // namespace tessary
