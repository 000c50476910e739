// Everything that one run of the grader knows, in one place: the herd and
// its answer masks, the optimum, the cows still possible, the questions
// asked and their history, and the memo table of the search.
#pragma once

#include <string>
#include <vector>

#include "cow_set.h"
#include "herd.h"
#include "search.h"

namespace herdjudge {

inline constexpr int kQuestionLimit = 100;

// One answered question: its line as received, the cows possible right
// after the answer, and the answer sent.
struct HistoryEntry {
  std::string text;
  CowSet poss;
  int answer = 0;
};

struct GraderState {
  int cowCount = 0;
  int attributeCount = 0;
  bool verbose = false;
  int optimum = 0;
  CowSet poss;
  int questionCount = 0;
  Herd herd;
  AnswerMaskTable masks{};
  MemoTable memo;
  std::vector<HistoryEntry> history;  // entry i belongs to question i + 1
};

// Takes the herd in: counts, values and answer masks, with every cow
// possible and no question asked yet.
void loadHerd(GraderState& state, const Herd& herd);

// Searches the whole herd and stores its count in `optimum`.
void computeOptimum(GraderState& state);

}  // namespace herdjudge
