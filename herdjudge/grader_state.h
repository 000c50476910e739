// What one run of the grader keeps for its dialogue and its verdict: the
// herd's size, the optimum, the cows still possible, the questions asked
// and their history. The search with its memo is an object of its own
// (search.h); the dialogue asks it for counts, the verdict reads this state
// alone.
#pragma once

#include <string>
#include <vector>

#include "cow_set.h"

namespace herdjudge {

inline constexpr int kQuestionLimit = 100;

// One answered question: its line as received, the cows possible right
// after the answer, and the answer sent.
struct HistoryEntry {
  std::string text;
  CowSet possibleCows;
  int answer = 0;
};

struct GraderState {
  int cowCount = 0;
  bool verbose = false;
  int optimum = 0;
  CowSet possibleCows;
  int questionCount = 0;
  std::vector<HistoryEntry> history;  // entry i belongs to question i + 1
};

// A run that begins on a herd of `cowCount` cows: every cow possible, no
// question asked yet.
void startRun(GraderState& state, int cowCount);

}  // namespace herdjudge
