// The workers that judge runs at the same time (--jobs). The pool knows
// nothing of herds: it runs numbered tasks from a list that its caller
// orders, and keeps each result at its task's place.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace judgeall {

// Once set (from any thread, or from a signal handler), no further task
// starts; the tasks under way end as they would.
using StopFlag = std::atomic<bool>;

// Runs tasks 0 to count - 1, each at most once and started in that order,
// on up to `jobs` workers at a time, the calling thread among them. Each
// worker has a slot, 0 to jobs - 1, that it hands to its tasks: no two
// tasks under way at the same time have the same slot, so that a slot can
// stand for what runs must not share. A task that throws stops the pool as
// `stop` does, and its exception is thrown again once every worker has
// ended.
void runPool(std::size_t count, int jobs, const StopFlag& stop,
             const std::function<void(std::size_t task, int slot)>& task);

// runPool with each task's result kept at the task's place; the place of a
// task that never started stays empty.
template <class Result, class Task>
std::vector<std::optional<Result>> collectInPool(std::size_t count, int jobs, const StopFlag& stop, Task&& task) {
  std::vector<std::optional<Result>> results(count);
  runPool(count, jobs, stop, [&](std::size_t index, int slot) { results[index] = task(index, slot); });
  return results;
}

}  // namespace judgeall
