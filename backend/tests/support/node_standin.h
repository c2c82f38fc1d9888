// What the stand-ins run as child processes have in common: a node script started with a private
// folder, a JSON-lines request log and a rules file, which prints one JSON line once it listens
// and ends when its standard input closes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "json.h"

extern char** environ;

namespace tessary::testing {

namespace fs = std::filesystem;

// The repository, from this file's own path (backend/tests/support/ inside it).
inline fs::path repository_root() { return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path(); }

// The first executable `name` on PATH.
inline std::optional<fs::path> find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    fs::path candidate = fs::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

class NodeStandIn {
 public:
  // Starts `script` (relative to the repository) with --log, --rules and --dir in a new folder
  // named from `folder_pattern` (a mkdtemp pattern), and returns the line it printed once
  // listening. Returns nullopt and fills `error` when it did not come up.
  std::optional<std::string> start(const std::string& script, const std::string& folder_pattern, std::string& error) {
    auto node = find_on_path("node");
    if (!node) {
      error = "node is not installed";
      return std::nullopt;
    }
    std::string pattern = folder_pattern;
    if (::mkdtemp(pattern.data()) == nullptr) {
      error = "mkdtemp failed";
      return std::nullopt;
    }
    dir_ = pattern;
    log_file_ = dir_ / "requests.jsonl";
    rules_file_ = dir_ / "rules.json";
    set_rules(Json::array());
    fs::create_directory(dir_ / "tls");

    int to_child[2];
    int from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
      error = "pipe failed";
      return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    std::vector<std::string> args = {node->string(),
                                     (repository_root() / script).string(),
                                     "--log",
                                     log_file_.string(),
                                     "--rules",
                                     rules_file_.string(),
                                     "--dir",
                                     (dir_ / "tls").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    stdin_fd_ = to_child[1];
    if (rc != 0) {
      ::close(from_child[0]);
      pid_ = -1;
      error = "cannot start node";
      return std::nullopt;
    }
    // Generous (the cloud stand-in starts its database first, slow on a loaded machine), yet
    // within the two minutes a native test may take.
    std::string line = read_line(from_child[0], std::chrono::seconds(100));
    ::close(from_child[0]);
    return line;
  }

  ~NodeStandIn() { stop(); }

  void stop() {
    if (stdin_fd_ >= 0) {
      ::close(stdin_fd_);  // the stand-in ends when its input closes
      stdin_fd_ = -1;
    }
    if (pid_ > 0) {
      int status = 0;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      pid_ = -1;
    }
    if (!dir_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
      dir_.clear();
    }
  }

  // Replaces the rules file the stand-in reads on every request.
  void set_rules(const Json& rules) {
    fs::path temp = rules_file_;
    temp += ".part";
    std::ofstream(temp) << rules.dump();
    fs::rename(temp, rules_file_);
  }

  // Forgets the requests logged so far.
  void clear_log() { std::ofstream(log_file_, std::ios::trunc); }

  // Every request received so far, oldest first.
  std::vector<Json> requests() const {
    std::vector<Json> out;
    std::ifstream in(log_file_);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty()) out.push_back(Json::parse(line));
    }
    return out;
  }

  const fs::path& dir() const { return dir_; }

 protected:
  // start() for a stand-in whose line is JSON: hands the parsed line to `read` (which may throw
  // on a missing field). Returns false and fills `error` when it did not come up.
  template <class Read>
  bool start_reading(const std::string& script, const std::string& folder_pattern, std::string& error, Read read) {
    auto line = start(script, folder_pattern, error);
    if (!line) return false;
    try {
      read(Json::parse(*line));
    } catch (const std::exception&) {
      error = "the stand-in did not start (it printed: " + *line + ")";
      return false;
    }
    return true;
  }

 private:
  static std::string read_line(int fd, std::chrono::seconds limit) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char c;
      ssize_t n = ::read(fd, &c, 1);
      if (n <= 0 || c == '\n') break;
      line.push_back(c);
    }
    return line;
  }

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  fs::path dir_;
  fs::path log_file_;
  fs::path rules_file_;
};

}  // namespace tessary::testing
