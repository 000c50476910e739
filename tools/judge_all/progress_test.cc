/*
 * Checks ProgressBoard's status line and ProgressDisplay's output against one fixed instant. Each
 * test starts runs in numbered slots with start times set back from kNow, ends some, and compares
 * line(kNow) with the exact expected text, so elapsed seconds never depend on how long the test
 * takes. The display test builds one display off a terminal and one on it and checks what reached
 * each stream.
 */
#include "progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace judgeall {
namespace {

using Clock = ProgressBoard::Clock;
using std::chrono::milliseconds;

// One instant shared by every start time and every line(kNow) call in the file.
const Clock::time_point kNow = Clock::now();

Clock::time_point before(int ms) { return kNow - milliseconds(ms); }

TEST(ProgressLine, NamesAtMostTwoRunsInSlotOrder) {
  struct Case { int running; const char* line; };
  // Five running runs give "and 3 more": only slots 0 and 1 are named, and the rest are counted.
  const Case cases[] = {
      {0, "judging; 0 of 9 herds done"},
      {1, "judging a.in (3 s); 0 of 9 herds done"},
      {2, "judging a.in (3 s), b.in (0 s); 0 of 9 herds done"},
      {3, "judging a.in (3 s), b.in (0 s) and 1 more; 0 of 9 herds done"},
      {5, "judging a.in (3 s), b.in (0 s) and 3 more; 0 of 9 herds done"},
  };
  for (const Case& c : cases) {
    ProgressBoard board(9);
    // Started from the last slot down: the line follows the slots.
    for (int slot = c.running - 1; slot >= 0; --slot) {
      const std::string herd(1, static_cast<char>('a' + slot));
      // Slot 0 started 3999 ms ago shows "3 s" and the others, 999 ms ago, show "0 s", so elapsed
      // time is cut down to whole seconds, not rounded.
      board.started(slot, herd + ".in", slot == 0 ? before(3999) : before(999));
    }
    EXPECT_EQ(board.line(kNow), c.line);
  }
}

TEST(ProgressLine, EndedRunsLeaveTheLineAndCountAsDone) {
  ProgressBoard board(4);
  board.started(0, "a.in", before(1000));
  board.started(1, "b.in", before(2000));
  board.ended(0);
  EXPECT_EQ(board.line(kNow), "judging b.in (2 s); 1 of 4 herds done");
  // The freed slot 0 takes c.in, which is listed before d.in in slot 1 even though d.in started
  // earlier.
  board.started(0, "c.in", kNow);
  board.ended(1);
  board.started(1, "d.in", before(5000));
  EXPECT_EQ(board.line(kNow), "judging c.in (0 s), d.in (5 s); 2 of 4 herds done");
  board.ended(0);
  board.ended(1);
  EXPECT_EQ(board.line(kNow), "judging; 4 of 4 herds done");
}

TEST(ProgressLine, HerdNamesAreShownSafelyAndCut) {
  ProgressBoard board(1);
  board.started(0, "\x1b[2J" + std::string(60, 'x') + ".in", kNow);
  // The escape byte appears as the four characters \x1b, and the name is cut to 40 characters
  // (\x1b[2J is 7, plus 33 x's), dropping ".in".
  EXPECT_EQ(board.line(kNow), "judging \\x1b[2J" + std::string(33, 'x') + " (0 s); 0 of 1 herds done");
}

TEST(ProgressDisplay, WritesNothingOffATerminalAndWipesItsLineOnOne) {
  ProgressBoard board(1);
  board.started(0, "a.in");
  std::ostringstream hidden, shown;
  { const ProgressDisplay display(board, hidden, false); }
  { const ProgressDisplay display(board, shown, true); }
  EXPECT_EQ(hidden.str(), "");
  const std::string wipe = "\r\x1b[K";
  ASSERT_GE(shown.str().size(), wipe.size());
  // "\r\x1b[K" returns the cursor to the start of the line and clears to its end, leaving the
  // terminal line empty.
  EXPECT_EQ(shown.str().substr(shown.str().size() - wipe.size()), wipe);
}

}  // namespace
}  // namespace judgeall
