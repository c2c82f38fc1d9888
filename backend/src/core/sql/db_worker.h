// One thread that runs a database's jobs one after another, in the order they were posted. The
// thread that owns a connection is the only one that touches it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tessary {

class DbWorker {
 public:
  using Job = std::function<void()>;

  DbWorker();
  // Runs the jobs already posted, then joins the thread. Never destroy a worker from one of its
  // own jobs.
  ~DbWorker();

  DbWorker(const DbWorker&) = delete;
  DbWorker& operator=(const DbWorker&) = delete;

  void post(Job job);
  // The thread ends once the jobs posted so far have run.
  void finish();
  // True once the thread has ended (its destructor then returns at once).
  bool finished() const { return finished_.load(); }

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool finishing_ = false;
  std::atomic<bool> finished_{false};
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace tessary
