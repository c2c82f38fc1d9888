// Starts the update-site stand-in (tests/stand-ins/update-site/cli.mjs) as a child process for
// native tests: HTTPS on 127.0.0.1 with a throw-away test CA (host "localhost:<port>", which
// also answers as www.localhost), a plain-HTTP twin, a JSON-lines log of every request and a
// rules file that says what to serve.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "json.h"
#include "support/cloud_standin.h"

namespace tessary::testing {

class UpdateSiteStandIn {
 public:
  // Fills `error` when the stand-in did not come up.
  bool start(std::string& error) {
    auto node = find_on_path("node");
    if (!node) {
      error = "node is not installed";
      return false;
    }
    char pattern[] = "/tmp/tessary-update-site-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      error = "mkdtemp failed";
      return false;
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
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    std::vector<std::string> args = {node->string(),
                                     (repository_root() / "tests/stand-ins/update-site/cli.mjs").string(),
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
      return false;
    }
    std::string line = read_line(from_child[0], std::chrono::seconds(60));
    ::close(from_child[0]);
    try {
      Json info = Json::parse(line);
      host_ = info.at("host").get<std::string>();
      port_ = info.at("port").get<int>();
      http_port_ = info.at("httpPort").get<int>();
      ca_file_ = info.at("caFile").get<std::string>();
    } catch (const std::exception&) {
      error = "the stand-in did not start (it printed: " + line + ")";
      return false;
    }
    return true;
  }

  ~UpdateSiteStandIn() { stop(); }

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

  // Replaces what the site serves (see tests/stand-ins/update-site/server.mjs).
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

  // A logged request's header value, or "" when it was not sent.
  static std::string header(const Json& request, const std::string& name) {
    for (const auto& pair : request.at("headers")) {
      std::string key = pair.at(0);
      if (key.size() == name.size() &&
          std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
        return pair.at(1);
      }
    }
    return "";
  }

  // "localhost:<port>": the update host a test configures.
  const std::string& host() const { return host_; }
  std::string origin() const { return "https://www." + host_; }
  int port() const { return port_; }
  std::string http_origin() const { return "http://localhost:" + std::to_string(http_port_); }
  const std::string& ca_file() const { return ca_file_; }
  // A folder the test may put files in that the stand-in serves (bodyFile).
  const fs::path& dir() const { return dir_; }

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
  std::string host_;
  int port_ = 0;
  int http_port_ = 0;
  std::string ca_file_;
};

}  // namespace tessary::testing
