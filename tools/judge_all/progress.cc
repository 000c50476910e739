/*
 * ProgressBoard keeps a map from slot to the herd running there, behind one lock that the pool's
 * workers share. ProgressDisplay starts a thread that redraws the board's line every half second
 * until the display is destroyed, then wipes the line.
 */
#include "progress.h"

#include "shown_text.h"

namespace judgeall {
namespace {

// Ends the line on the terminal at the cursor, so that a shorter line
// leaves nothing of a longer one behind.
constexpr const char* kClearToEnd = "\x1b[K";

}  // namespace

void ProgressBoard::started(std::size_t slot, const std::string& herd, Clock::time_point since) {
  std::lock_guard lock(lock_);
  running_[slot] = {herd, since};
}

void ProgressBoard::ended(std::size_t slot) {
  std::lock_guard lock(lock_);
  running_.erase(slot);
  ++done_;
}

std::string ProgressBoard::line(Clock::time_point now) const {
  std::lock_guard lock(lock_);
  std::string line = "judging";
  int listed = 0;
  for (const auto& [slot, run] : running_) {
    // After two runs are named, the rest are only counted: with 5 running, two names then "and 3
    // more".
    if (listed++ == 2) {
      line += " and " + std::to_string(running_.size() - 2) + " more";
      break;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - run.since).count();
    // The first name follows a space and later ones a comma.
    line += (listed > 1 ? ", " : " ") + shownText(run.herd).substr(0, 40) + " (" + std::to_string(seconds) + " s)";
  }
  return line + "; " + std::to_string(done_) + " of " + std::to_string(total_) + " herds done";
}

ProgressDisplay::ProgressDisplay(const ProgressBoard& board, std::ostream& out, bool shown)
    : board_(board), out_(out), shown_(shown) {
  if (shown_) ticker_ = std::thread([this] { tick(); });
}

ProgressDisplay::~ProgressDisplay() {
  {
    std::lock_guard lock(lock_);
    finished_ = true;
  }
  wake_.notify_all();
  if (ticker_.joinable()) ticker_.join();
  // Runs only after the ticker has been joined, so no redraw can follow the wipe.
  if (shown_) out_ << "\r" << kClearToEnd << std::flush;
}

void ProgressDisplay::tick() {
  std::unique_lock lock(lock_);
  // wait_for returns false on each half-second timeout, which draws the line; the destructor's
  // notify ends the loop at once.
  while (!wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return finished_; })) {
    out_ << "\r" << board_.line() << kClearToEnd << std::flush;
  }
}

}  // namespace judgeall
