#include "exhaustive_search_oracle.h"

#include <algorithm>

namespace herdjudge::testing {

namespace {
constexpr int kNoScore = 1000;  // a count that no herd of at most 64 cows reaches
}

OracleResult ExhaustiveSearch::findBestQuestion(CowSet set) {
  OracleResult best{-1, kNoScore};
  for (int a = 0; a < attributeCount_; ++a) {
    for (int subset = 1; subset <= 3; ++subset) {
      CowSet yes = set & masks_[a][subset];
      CowSet no = andNot(set, masks_[a][subset]);
      if (isEmpty(yes) || isEmpty(no)) continue;
      int yesCount = questionsLeft(yes);
      // The score is at least the yes side's count plus 1: this question
      // cannot beat the best one, and its no side is not looked up.
      if (yesCount >= best.bestScore) continue;
      int score = std::max(yesCount, questionsLeft(no)) + 1;
      if (score < best.bestScore) best = {a + 8 * subset, score};
    }
  }
  if (best.bestQuestion == -1) throw UnsplittableSet(set);
  return best;
}

int ExhaustiveSearch::questionsLeft(CowSet set) {
  int cows = countCows(set);
  return cows > 3 ? lookup(set) : cows - 1;
}

int ExhaustiveSearch::lookup(CowSet set) {
  std::uint64_t key = std::uint64_t{set.low} | std::uint64_t{set.high} << 32;
  auto found = recordOf_.find(key);
  if (found != recordOf_.end()) return records_[found->second].second;
  std::size_t index = records_.size();
  records_.push_back({set, 0});
  int count = findBestQuestion(set).bestScore;
  records_[index].second = count;
  recordOf_[key] = index;
  return count;
}

}  // namespace herdjudge::testing
