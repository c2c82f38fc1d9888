#include "sql/db_worker.h"

namespace tessary {

DbWorker::DbWorker() : thread_([this] { run(); }) {}

DbWorker::~DbWorker() {
  finish();
  if (thread_.joinable()) thread_.join();
}

void DbWorker::post(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void DbWorker::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_one();
}

void DbWorker::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return finishing_ || !jobs_.empty(); });
      if (jobs_.empty()) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // A job answers its own caller; one that throws still leaves its responder to answer when
    // the job is dropped, and the worker goes on.
    try {
      job();
    } catch (...) {
    }
  }
  finished_.store(true);
}

}  // namespace tessary
