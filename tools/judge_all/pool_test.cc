#include "pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace judgeall {
namespace {

// What the tasks of one pool saw: how often each ran, and whether two
// tasks under way at the same time ever had the same slot.
class Witness {
 public:
  explicit Witness(std::size_t count) : runs_(count) {}

  void begin(std::size_t task, int slot) {
    std::lock_guard lock(lock_);
    ++runs_[task];
    if (!busy_.insert(slot).second) slotShared_ = true;
    highestSlot_ = std::max(highestSlot_, slot);
    if (static_cast<int>(busy_.size()) > peak_) peak_ = static_cast<int>(busy_.size());
    changed_.notify_all();
  }
  void end(int slot) {
    std::lock_guard lock(lock_);
    busy_.erase(slot);
  }
  // Waits until `count` tasks are under way at once; false when they never
  // were within a generous time (a pool that runs fewer at once).
  bool awaitUnderWay(int count) {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return peak_ >= count; });
  }

  std::vector<int> runs() const { return runs_; }
  bool slotShared() const { return slotShared_; }
  int highestSlot() const { return highestSlot_; }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<int> runs_;
  std::set<int> busy_;
  bool slotShared_ = false;
  int highestSlot_ = -1;
  int peak_ = 0;
};

TEST(Pool, EveryTaskRunsOnceWithItsResultInItsPlace) {
  struct Case { std::size_t count; int jobs; };
  const Case cases[] = {{0, 1}, {0, 4}, {1, 4}, {5, 1}, {200, 4}, {7, 64}};
  for (const Case& c : cases) {
    Witness witness(c.count);
    const StopFlag stop{false};
    const auto results = collectInPool<std::string>(c.count, c.jobs, stop, [&](std::size_t task, int slot) {
      witness.begin(task, slot);
      witness.end(slot);
      return "task " + std::to_string(task);
    });
    const std::string name = std::to_string(c.count) + " tasks, " + std::to_string(c.jobs) + " jobs";
    ASSERT_EQ(results.size(), c.count) << name;
    for (std::size_t task = 0; task < c.count; ++task) {
      EXPECT_EQ(results[task], "task " + std::to_string(task)) << name;
      EXPECT_EQ(witness.runs()[task], 1) << name << ", task " << task;
    }
    EXPECT_FALSE(witness.slotShared()) << name;
    EXPECT_LT(witness.highestSlot(), std::min<int>(c.jobs, static_cast<int>(c.count))) << name;
  }
}

TEST(Pool, RunsAsManyTasksAtOnceAsJobsEachWithItsOwnSlot) {
  constexpr int kJobs = 4;
  constexpr std::size_t kCount = 40;
  Witness witness(kCount);
  const StopFlag stop{false};
  bool allMet = true;
  std::mutex metLock;
  runPool(kCount, kJobs, stop, [&](std::size_t task, int slot) {
    witness.begin(task, slot);
    // The first tasks hold their slots until all jobs are under way.
    if (task < kJobs && !witness.awaitUnderWay(kJobs)) {
      std::lock_guard lock(metLock);
      allMet = false;
    }
    witness.end(slot);
  });
  EXPECT_TRUE(allMet);
  EXPECT_FALSE(witness.slotShared());
  EXPECT_EQ(witness.highestSlot(), kJobs - 1);
  for (int runs : witness.runs()) EXPECT_EQ(runs, 1);
}

TEST(Pool, NoTaskStartsOnceStopped) {
  // One worker: the tasks after the one that stops stay undone.
  StopFlag stop{false};
  auto results = collectInPool<int>(10, 1, stop, [&](std::size_t task, int) {
    if (task == 3) stop = true;
    return static_cast<int>(task);
  });
  for (std::size_t task = 0; task < results.size(); ++task) EXPECT_EQ(results[task].has_value(), task <= 3) << task;

  // Four workers, all busy when the first task stops the pool: the other
  // three end their tasks, and nothing more starts.
  stop = false;
  Witness witness(50);
  std::mutex stopLock;
  std::condition_variable stopped;
  results = collectInPool<int>(50, 4, stop, [&](std::size_t task, int slot) {
    witness.begin(task, slot);
    std::unique_lock lock(stopLock);
    if (task == 0) {
      lock.unlock();
      witness.awaitUnderWay(4);
      lock.lock();
      stop = true;
      stopped.notify_all();
    } else {
      stopped.wait_for(lock, std::chrono::seconds(30), [&] { return stop.load(); });
    }
    witness.end(slot);
    return static_cast<int>(task);
  });
  for (std::size_t task = 0; task < results.size(); ++task) EXPECT_EQ(results[task].has_value(), task < 4) << task;

  // Stopped before it began: nothing runs.
  results = collectInPool<int>(5, 2, stop, [](std::size_t task, int) { return static_cast<int>(task); });
  for (const auto& result : results) EXPECT_FALSE(result.has_value());
}

// The first error comes back once every worker has ended; with one
// worker, the tasks after the failed one stay undone.
TEST(Pool, TaskThatThrowsStopsThePoolAndItsErrorComesBack) {
  for (int jobs : {1, 4}) {
    Witness witness(100);
    const StopFlag stop{false};
    try {
      runPool(100, jobs, stop, [&](std::size_t task, int slot) {
        witness.begin(task, slot);
        witness.end(slot);
        if (task == 2) throw std::runtime_error("task 2 failed");
      });
      ADD_FAILURE() << "no error with " << jobs << " jobs";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "task 2 failed");
    }
    const auto runs = witness.runs();
    for (int count : runs) EXPECT_LE(count, 1) << jobs << " jobs";
    if (jobs == 1) {
      EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), 3);
    }
  }
}

}  // namespace
}  // namespace judgeall
