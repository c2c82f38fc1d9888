#include "env/load_env_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "build_config.h"
#include "env/dotenv_parser.h"
#include "platform/paths.h"

namespace tessary {

namespace fs = std::filesystem;

namespace {

enum class Mode { KeepExisting, Override };

// The whole file, or nothing when it is not a regular file within the size limit or cannot be
// read. Opened without blocking and checked again once open, in case the name was swapped for a
// FIFO or a device after the first look.
std::optional<std::string> read_settings_file(const fs::path& file) {
  std::error_code ec;
  auto status = fs::status(file, ec);
  if (ec || !fs::is_regular_file(status)) return std::nullopt;

  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::size_t>(st.st_size) > kMaxEnvFileBytes) {
    ::close(fd);
    return std::nullopt;
  }

  std::string text;
  char buffer[16384];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMaxEnvFileBytes) {  // grew while we read it
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return text;
}

void load_file(const fs::path& file, Mode mode, EnvStore& store) {
  auto text = read_settings_file(file);
  if (!text) return;
  for (const auto& entry : parse_dotenv(*text).entries) {
    if (mode == Mode::Override) {
      store.set_override(entry.key, entry.value);
    } else {
      store.set_if_absent(entry.key, entry.value);
    }
  }
}

// Tries `relative` in the start folder, then in each parent up to the root. The first regular
// file ends the search; a missing name or any other kind of entry sends it one folder up; any
// other failure to examine the name (no permission, a file where a folder should be, a link
// loop) ends it without loading.
void load_found_upward(const fs::path& start, const fs::path& relative, EnvStore& store) {
  fs::path folder = start;
  while (true) {
    fs::path candidate = folder / relative;
    std::error_code ec;
    auto status = fs::status(candidate, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return;
    if (!ec && fs::is_regular_file(status)) {
      load_file(candidate, Mode::KeepExisting, store);
      return;
    }
    fs::path parent = folder.parent_path();
    if (parent.empty() || parent == folder) return;
    folder = parent;
  }
}

}  // namespace

void load_env_files_with(const EnvSearchContext& context, EnvStore& store) {
  if (context.current_folder) {
    for (const char* relative : {".env", "backend/.env", "../.env"}) {
      load_found_upward(*context.current_folder, relative, store);
    }
  }
  if (context.executable) {
    fs::path exe_folder = context.executable->parent_path();
    fs::path above = exe_folder.parent_path();
    if (above.empty()) above = exe_folder;
    load_file(exe_folder / ".env", Mode::KeepExisting, store);
    load_file(above / ".env", Mode::KeepExisting, store);
  }
  if (context.given_folder) load_file(*context.given_folder / ".env", Mode::KeepExisting, store);
  if (context.dev_overrides) {
    load_file(context.dev_root_env, Mode::Override, store);
    load_file(context.dev_backend_env, Mode::Override, store);
  }
}

EnvSearchContext env_search_context_for_process(const std::optional<fs::path>& given_folder) {
  EnvSearchContext context;
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (!ec) context.current_folder = cwd;
  context.executable = executable_path();
  context.given_folder = given_folder;
#if TESSARY_DEV_ENV_OVERRIDES
  // Only developer builds carry the build machine's paths at all.
  context.dev_overrides = true;
  context.dev_root_env = TESSARY_DEV_ROOT_ENV;
  context.dev_backend_env = TESSARY_DEV_BACKEND_ENV;
#endif
  return context;
}

void load_env_files(const std::optional<fs::path>& resource_folder) {
  load_env_files_with(env_search_context_for_process(resource_folder), EnvStore::instance());
}

}  // namespace tessary
