/*
 * Works out folder locations from EnvStore settings and /proc, and creates the ones that must be
 * private. The data folder is created with its parents and then has its mode forced, while the
 * temporary folder is made in one step and then examined, because its parent may be shared with
 * other users. Relative or empty settings are passed over in favour of the defaults.
 */
#include "platform/paths.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/env_store.h"

namespace tessary {

namespace fs = std::filesystem;

namespace {

// Creates the folder (and parents) and makes the last component 0700.
Result<fs::path> ensure_private_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("cannot create folder " + dir.string() + ": " + ec.message());
  // create_directories applies the umask and leaves an existing folder's mode alone, so the mode
  // is set explicitly on each call.
  if (::chmod(dir.c_str(), 0700) != 0) {
    return fail("cannot protect folder " + dir.string() + ": " + std::strerror(errno));
  }
  return dir;
}

}  // namespace

Result<fs::path> app_data_dir(const std::string& identifier) {
  fs::path base;
  auto xdg = EnvStore::instance().get("XDG_DATA_HOME");
  if (xdg && !xdg->empty() && fs::path(*xdg).is_absolute()) {
    base = *xdg;
  } else {
    auto home = EnvStore::instance().get("HOME");
    std::string home_dir = home && !home->empty() ? *home : std::string(g_get_home_dir());
    if (home_dir.empty()) return fail("cannot find the home folder");
    base = fs::path(home_dir) / ".local" / "share";
  }
  return ensure_private_dir(base / identifier);
}

std::optional<fs::path> executable_path() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe;
}

std::optional<fs::path> resource_dir() {
  auto exe = executable_path();
  if (!exe) return std::nullopt;
  return exe->parent_path();
}

Result<fs::path> private_temp_dir() {
  auto tmp = EnvStore::instance().get("TMPDIR");
  fs::path base = tmp && !tmp->empty() && fs::path(*tmp).is_absolute() ? fs::path(*tmp) : fs::path("/tmp");
  fs::path dir = base / ("tessary-" + std::to_string(::getuid()));
  // An existing entry is not an error yet; the checks below decide whether it can be used. With
  // TMPDIR unset and user id 1000 the name is /tmp/tessary-1000.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail("cannot create folder " + dir.string() + ": " + std::strerror(errno));
  }
  struct stat st {};
  // lstat examines the entry itself; stat would follow a link and report on its target.
  if (::lstat(dir.c_str(), &st) != 0) {
    return fail("cannot examine folder " + dir.string() + ": " + std::strerror(errno));
  }
  // Someone else's folder or a link planted under the shared temp folder is never used.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    return fail("the temporary folder " + dir.string() + " is not a private folder of this user");
  }
  return dir;
}

}  // namespace tessary
