// The grader's earlier search, kept as the oracle of the tests: it tries
// every question that splits a set (each attribute's subsets {X}, {Y},
// {X, Y}), recurses into both sides and keeps the best worst case, with a
// memo of the count of every set of more than 3 cows that it searches.
// Slow and plain; the fast search (search.h) must give the same counts.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cow_set.h"
#include "herd.h"
#include "search.h"

namespace herdjudge::testing {

struct OracleResult {
  QuestionCode bestQuestion = -1;  // the first question, in scan order, that reaches bestScore
  int bestScore = 0;
};

class ExhaustiveSearch {
 public:
  ExhaustiveSearch(const AnswerMaskTable& masks, int attributeCount)
      : masks_(masks), attributeCount_(attributeCount) {}

  // Searches `set` whatever its size; throws UnsplittableSet when no
  // question splits it.
  OracleResult findBestQuestion(CowSet set);
  // -1 for an empty set, the number of cows minus 1 for up to 3, else the
  // memo's count, searching the set first when it has none.
  int questionsLeft(CowSet set);
  // Every set recorded in the memo with its count, in the order in which
  // the records were made (a record is made before its set is searched).
  const std::vector<std::pair<CowSet, int>>& records() const { return records_; }

 private:
  int lookup(CowSet set);
  AnswerMaskTable masks_;
  int attributeCount_;
  std::unordered_map<std::uint64_t, std::size_t> recordOf_;
  std::vector<std::pair<CowSet, int>> records_;
};

}  // namespace herdjudge::testing
