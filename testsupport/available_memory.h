// The machine's available memory (MemAvailable of /proc/meminfo), sampled
// every millisecond from the making of an AvailableMemory until it is
// asked: the largest drop below the level at the start, for scenarios and
// benchmarks that check how much memory a run took from the machine.
// Linux only; header-only, so that benchmarks use it too.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace testsupport {

class AvailableMemory {
 public:
  AvailableMemory() : start_(availableKib()), lowest_(start_) {
    sampler_ = std::thread([this] {
      while (!done_) {
        lowest_ = std::min(lowest_.load(), availableKib());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~AvailableMemory() { stop(); }
  AvailableMemory(const AvailableMemory&) = delete;
  AvailableMemory& operator=(const AvailableMemory&) = delete;

  long long largestDropMib() {
    stop();
    return (start_ - lowest_) / 1024;
  }

 private:
  static long long availableKib() {
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    long long kib = 0;
    while (meminfo >> name >> kib) {
      if (name == "MemAvailable:") return kib;
      meminfo.ignore(64, '\n');
    }
    return 0;
  }

  void stop() {
    done_ = true;
    if (sampler_.joinable()) sampler_.join();
  }

  const long long start_;
  std::atomic<long long> lowest_;
  std::atomic<bool> done_{false};
  std::thread sampler_;
};

}  // namespace testsupport
