// Starts the cloud stand-in (tests/stand-ins/cloud/cli.mjs) as a child process for native tests:
// HTTPS on 127.0.0.1 with a throw-away test CA, the cloud project's REST interface, a JSON-lines
// log of every request and a fault-rules file.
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

class CloudStandIn {
 public:
  // Fills `error` when the stand-in did not come up.
  bool start(std::string& error) {
    auto node = find_on_path("node");
    if (!node) {
      error = "node is not installed";
      return false;
    }
    char pattern[] = "/tmp/tessary-cloud-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      error = "mkdtemp failed";
      return false;
    }
    dir_ = pattern;
    log_file_ = dir_ / "requests.jsonl";
    rules_file_ = dir_ / "rules.json";
    set_rules(Json::array());

    int to_child[2];
    int from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
      error = "pipe failed";
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    const std::string script = (repository_root() / "tests/stand-ins/cloud/cli.mjs").string();
    const std::string node_path = node->string();
    const std::string log_path = log_file_.string();
    const std::string rules_path = rules_file_.string();
    const std::string dir_path = (dir_ / "tls").string();
    fs::create_directory(dir_ / "tls");
    std::vector<std::string> args = {node_path, script,      "--log", log_path, "--rules",
                                     rules_path, "--dir", dir_path};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, node_path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    stdin_fd_ = to_child[1];
    if (rc != 0) {
      ::close(from_child[0]);
      pid_ = -1;
      error = "cannot start node";
      return false;
    }
    std::string line = read_line(from_child[0], std::chrono::seconds(60));
    ::close(from_child[0]);
    try {
      Json info = Json::parse(line);
      url_ = info.at("url").get<std::string>();
      ca_file_ = info.at("caFile").get<std::string>();
      anon_key_ = info.at("anonKey").get<std::string>();
      service_key_ = info.at("serviceKey").get<std::string>();
    } catch (const std::exception&) {
      error = "the stand-in did not start (it printed: " + line + ")";
      return false;
    }
    return true;
  }

  ~CloudStandIn() { stop(); }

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

  // Replaces the fault rules (see tests/stand-ins/cloud/server.mjs).
  void set_rules(const Json& rules) {
    fs::path temp = rules_file_;
    temp += ".part";
    std::ofstream(temp) << rules.dump();
    fs::rename(temp, rules_file_);
  }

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

  // The headers of a logged request, as a name → value list in the order received.
  static std::vector<std::pair<std::string, std::string>> headers_of(const Json& request) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& pair : request.at("headers")) out.emplace_back(pair.at(0), pair.at(1));
    return out;
  }

  const std::string& url() const { return url_; }
  const std::string& ca_file() const { return ca_file_; }
  const std::string& anon_key() const { return anon_key_; }
  const std::string& service_key() const { return service_key_; }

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
  std::string url_;
  std::string ca_file_;
  std::string anon_key_;
  std::string service_key_;
};

}  // namespace tessary::testing
