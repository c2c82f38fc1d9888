/*
 * Runs the configuration build on a helper thread and turns each way it can fail into a Result.
 * The job lives on the caller's stack, and the join is what makes reading it afterwards valid.
 */
#include "shell/config_thread.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

namespace tessary {

namespace {

struct ConfigJob {
  std::optional<Result<AppConfig>> result;
};

void* build_config(void* data) {
  auto* job = static_cast<ConfigJob*>(data);
  // An exception leaving a thread's start function would terminate the process, so it is carried
  // back as an error.
  try {
    job->result.emplace(build_app_context());
  } catch (const std::exception& e) {
    job->result.emplace(fail(e.what()));
  } catch (...) {
    job->result.emplace(fail("unknown failure"));
  }
  return nullptr;
}

}  // namespace

Result<AppConfig> build_app_context_on_large_stack() {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) {
    return fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  }
  ConfigJob job;
  pthread_t thread;
  int rc = pthread_attr_setstacksize(&attr, kConfigThreadStackBytes);
  if (rc == 0) rc = pthread_create(&thread, &attr, build_config, &job);
  pthread_attr_destroy(&attr);
  // Pthread calls return their error code instead of setting errno, hence strerror(rc).
  if (rc != 0) return fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  pthread_join(thread, nullptr);

  if (!job.result || !job.result->ok()) {
    std::string cause = job.result ? job.result->error() : "no result";
    return fail("error while running tessary application: the generated application configuration failed "
                "during creation: " + cause);
  }
  return std::move(*job.result).value();
}

}  // namespace tessary
