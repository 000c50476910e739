/*
 * Runs numbered tasks on a few threads that share one atomic counter. Each worker takes the next
 * index until the list ends, the stop flag is set, or some task has thrown. The calling thread
 * works as slot 0.
 */
#include "pool.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace judgeall {

void runPool(std::size_t count, int jobs, const StopFlag& stop,
             const std::function<void(std::size_t task, int slot)>& task) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex failureLock;
  std::exception_ptr failure;
  auto worker = [&](int slot) {
    while (!stop && !failed) {
      // The atomic increment gives each index to one worker only, so tasks start in order and none
      // runs twice.
      const std::size_t index = next++;
      if (index >= count) return;
      try {
        task(index, slot);
      } catch (...) {
        std::lock_guard lock(failureLock);
        if (!failure) failure = std::current_exception();
        failed = true;
      }
    }
  };

  // Workers number from 1 up to the task count: 3 tasks with 8 jobs make 3 workers, and 0 tasks
  // make 0, so worker(0) returns at once.
  const int workers = static_cast<int>(std::min<std::size_t>(std::max(jobs, 1), count));
  std::vector<std::thread> threads;
  for (int slot = 1; slot < workers; ++slot) {
    try {
      threads.emplace_back(worker, slot);
    } catch (const std::system_error&) {
      // The system has no thread to spare: the workers that started share
      // the tasks, which only takes longer.
      break;
    }
  }
  worker(0);
  // Joined before rethrowing, so no thread still uses the locals captured by reference.
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace judgeall
