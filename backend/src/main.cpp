// The program's entry: takes a copy of the environment before any thread starts, keeps every
// file it creates private to the user, and runs the desktop application.
#include <sys/stat.h>

#include "platform/env_store.h"
#include "shell/app_shell.h"

int main() {
  tessary::EnvStore::instance().seed_from_environment();
  ::umask(077);
  return tessary::run();
}
