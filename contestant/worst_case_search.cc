/*
 * Minimax over the cow sets, held as bit masks. search tries the three splitting value sets of
 * every attribute, gets the cost of each side from questionsNeeded, and keeps the question with
 * the smallest worst case. questionsNeeded caches results per set in memo_, so the recursion and
 * later bestQuestion calls reuse subresults. The withValue_ masks built by the constructor let
 * yesSide find a side with a few ORs.
 */
#include "worst_case_search.h"

#include <algorithm>
#include <stdexcept>

namespace contestant {
namespace {

// No strategy can do better than halving the cows with every question.
int lowerBound(CowBits cows) {
  // The smallest k with 2^k >= n. For n = 5: 4 < 5, then 8 >= 5, which gives 3.
  const int n = countCows(cows);
  int questions = 0;
  while ((1 << questions) < n) ++questions;
  return questions;
}

// {X}, {Y} and {X, Y}: the other non-empty proper subsets split every set
// the same way with the sides swapped.
constexpr std::array<unsigned, 3> kSplittingSubsets = {1u, 2u, 3u};

}  // namespace

std::string questionLine(const Question& question) {
  // The attribute is 0-based here and 1-based on the line, and values are listed in X, Y, Z order:
  // {7, 6} gives "Q 8 Y Z".
  std::string line = "Q " + std::to_string(question.attribute + 1);
  for (int v = 0; v < 3; ++v) {
    if (question.values & (1u << v)) {
      line += ' ';
      line += static_cast<char>('X' + v);
    }
  }
  return line;
}

WorstCaseSearch::WorstCaseSearch(const Herd& herd)
    : attributes_(herd.attributes), withValue_(static_cast<std::size_t>(herd.attributes)) {
  for (std::size_t c = 0; c < herd.cows.size(); ++c) {
    // Cow index c takes bit c. The cap of kMaxCows = 50 keeps the shift within the 64 bits.
    const CowBits cow = CowBits{1} << c;
    wholeHerd_ |= cow;
    // The value from the herd (0 to 2) picks which of the attribute's three masks gets the cow's
    // bit.
    for (int a = 0; a < attributes_; ++a) withValue_[a][herd.cows[c][a]] |= cow;
  }
}

CowBits WorstCaseSearch::yesSide(CowBits cows, const Question& question) const {
  // An out-of-range attribute gives an empty yes side, which search skips as not splitting.
  if (question.attribute < 0 || question.attribute >= attributes_) return 0;
  CowBits matching = 0;
  for (int v = 0; v < 3; ++v) {
    if (question.values & (1u << v)) matching |= withValue_[question.attribute][v];
  }
  return cows & matching;
}

int WorstCaseSearch::questionsNeeded(CowBits cows) {
  if (countCows(cows) <= 1) return 0;
  // Only sets of two or more cows reach the memo; empty and one-cow sets cost 0.
  if (auto found = memo_.find(cows); found != memo_.end()) return found->second;
  const int worstCase = search(cows).worstCase;
  memo_.emplace(cows, worstCase);
  return worstCase;
}

Question WorstCaseSearch::bestQuestion(CowBits cows) {
  if (countCows(cows) < 2) throw std::logic_error("no question is needed for one cow");
  // This reruns search on `cows` itself, but the recursive side costs come from memo_.
  return search(cows).question;
}

WorstCaseSearch::Choice WorstCaseSearch::search(CowBits cows) {
  const int floor = lowerBound(cows);
  // 1000 marks that no splitting question has been found yet.
  Choice best{1000, Question{}};
  for (int a = 0; a < attributes_ && best.worstCase > floor; ++a) {
    for (unsigned subset : kSplittingSubsets) {
      const Question question{a, subset};
      const CowBits yes = yesSide(cows, question);
      const CowBits no = cows & ~yes;
      if (yes == 0 || no == 0) continue;
      // Look at the bigger side first: it usually decides the worst case.
      const auto [big, small] = countCows(yes) >= countCows(no)
                                    ? std::pair{yes, no} : std::pair{no, yes};
      // If even the bigger side's lower bound cannot beat the current best, no recursion is spent
      // on it.
      if (1 + lowerBound(big) >= best.worstCase) continue;
      const int bigCount = questionsNeeded(big);
      // The bigger side alone already ties or exceeds the best, so the smaller side is never
      // searched.
      if (1 + bigCount >= best.worstCase) continue;
      // A 6-cow set split 4/2 costs 1 + max(2, 1) = 3.
      const int worstCase = 1 + std::max(bigCount, questionsNeeded(small));
      if (worstCase < best.worstCase) best = {worstCase, question};
      // Nothing can beat the lower bound, so the search stops early. The attribute loop's
      // condition then also ends.
      if (best.worstCase == floor) break;
    }
  }
  // No question split the set, so the cows agree on every attribute.
  if (best.worstCase == 1000) {
    throw std::runtime_error("no question splits a set of " + std::to_string(countCows(cows)) +
                             " cows: they are alike");
  }
  return best;
}

}  // namespace contestant
