// The progress line on a terminal: the herds being judged, how long each
// has run, and how many of all are done. ProgressBoard keeps the state and
// writes the line; ProgressDisplay redraws it in place.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace judgeall {

// What is under way, told by the workers of the pool; safe to use from
// several threads.
class ProgressBoard {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ProgressBoard(std::size_t total) : total_(total) {}

  void started(std::size_t slot, const std::string& herd, Clock::time_point since = Clock::now());
  void ended(std::size_t slot);

  // "judging a.in (3 s), b.in (0 s) and 2 more; 5 of 40 herds done": at
  // most two runs by name, in slot order, each name shown safely and cut
  // to 40 bytes.
  std::string line(Clock::time_point now = Clock::now()) const;

 private:
  struct Run {
    std::string herd;
    Clock::time_point since;
  };

  const std::size_t total_;
  mutable std::mutex lock_;
  std::size_t done_ = 0;
  std::map<std::size_t, Run> running_;
};

// While it exists, redraws the board's line in place on `out` every half
// second, and wipes it when it ends, so that neither the table nor a
// redirected output sees it. When not `shown` (standard error is no
// terminal) it writes nothing.
class ProgressDisplay {
 public:
  ProgressDisplay(const ProgressBoard& board, std::ostream& out, bool shown);
  ~ProgressDisplay();
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

 private:
  void tick();

  const ProgressBoard& board_;
  std::ostream& out_;
  const bool shown_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool finished_ = false;
  std::thread ticker_;
};

}  // namespace judgeall
