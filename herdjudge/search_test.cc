#include "search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "grader_state.h"
#include "grader_test_support.h"

namespace herdjudge {
namespace {

using Cows = std::vector<std::vector<int>>;  // [cow][attribute], X = 0

Herd makeHerd(const Cows& cows) {
  Herd herd;
  herd.cowCount = static_cast<int>(cows.size());
  herd.attributeCount = static_cast<int>(cows[0].size());
  for (int k = 0; k < herd.cowCount; ++k)
    for (int a = 0; a < herd.attributeCount; ++a) herd.values[k][a] = cows[k][a];
  return herd;
}

std::unique_ptr<GraderState> stateFor(const Cows& cows) {
  auto state = std::make_unique<GraderState>();
  loadHerd(*state, makeHerd(cows));
  return state;
}

const Cows kSix = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};

TEST(SearchTest, SixCowsGiveOptimumThreeAndThreeRecordsInOrder) {
  auto state = stateFor(kSix);
  SearchResult result = findBestQuestion(*state, state->poss, 0);
  EXPECT_EQ(result.bestScore, 3);
  EXPECT_EQ(result.bestQuestion, 8);  // the first of several questions that score 3
  const MemoTable& memo = state->memo;
  ASSERT_EQ(memo.recordCount(), 3u);
  const std::uint32_t expectedLow[] = {60, 51, 15};  // cows 3-6, cows 1 2 5 6, cows 1-4
  for (std::size_t i = 0; i < 3; ++i) {
    const MemoRecord& r = memo.recordAt(i);
    EXPECT_EQ(r.low, expectedLow[i]);
    EXPECT_EQ(r.high, 0u);
    EXPECT_EQ(r.questions, 2);
    EXPECT_EQ(memo.chainHead(expectedLow[i]), &r);
    EXPECT_EQ(r.next, nullptr);
  }
  // The set of cows 3 to 6 is best split by attribute 1 in {Y}.
  EXPECT_EQ(findBestQuestion(*state, {60, 0}, 1).bestQuestion, 16);
}

TEST(SearchTest, SmallHerdsNeedNoRecords) {
  struct Case {
    Cows cows;
    int optimum;
  };
  const Case cases[] = {
      {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 2},
      {{{0}, {2}}, 1},
      {{{0}, {1}, {2}}, 2},
  };
  for (const Case& c : cases) {
    auto state = stateFor(c.cows);
    computeOptimum(*state);
    EXPECT_EQ(state->optimum, c.optimum);
    EXPECT_EQ(state->memo.recordCount(), 0u);
  }
}

TEST(SearchTest, ChainFormulaWrapsAt32Bits) {
  EXPECT_EQ(MemoTable::chainOf({4294967295u, 255}), 1784u);
  EXPECT_EQ(MemoTable::chainOf({60, 0}), 60u);
  EXPECT_EQ(MemoTable::chainOf({904069, 1}), 7u);
}

TEST(SearchTest, SetThatNoQuestionSplitsStopsTheSearch) {
  // The reader never lets such a herd through; the search still refuses.
  auto alike = stateFor({{0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}});
  EXPECT_THROW(computeOptimum(*alike), UnsplittableSet);
  auto noAttribute = std::make_unique<GraderState>();
  Herd herd;
  herd.cowCount = 2;
  loadHerd(*noAttribute, herd);
  EXPECT_THROW(computeOptimum(*noAttribute), UnsplittableSet);
}

// The worst-case count by the definition alone: no memo, no pruning, all
// seven non-empty subsets of every attribute.
int plainMinimax(const Cows& cows, const std::vector<int>& set) {
  if (set.size() <= 1) return 0;
  int best = INT_MAX;
  for (std::size_t a = 0; a < cows[0].size(); ++a) {
    for (int subset = 1; subset <= 7; ++subset) {
      std::vector<int> yes, no;
      for (int k : set) (subset >> cows[k][a] & 1 ? yes : no).push_back(k);
      if (yes.empty() || no.empty()) continue;
      best = std::min(best, 1 + std::max(plainMinimax(cows, yes), plainMinimax(cows, no)));
    }
  }
  return best;
}

std::vector<int> members(CowSet set) {
  std::vector<int> result;
  for (int i = 0; i < 64; ++i)
    if (!isEmpty(set & singleCow(i))) result.push_back(i);
  return result;
}

// The optimum and the count of every record match the plain minimax.
void expectMatchesMinimax(const Cows& cows) {
  auto state = stateFor(cows);
  computeOptimum(*state);
  std::vector<int> all(cows.size());
  for (std::size_t k = 0; k < cows.size(); ++k) all[k] = static_cast<int>(k);
  ASSERT_EQ(state->optimum, plainMinimax(cows, all));
  for (std::size_t i = 0; i < state->memo.recordCount(); ++i) {
    const MemoRecord& r = state->memo.recordAt(i);
    ASSERT_EQ(r.questions, plainMinimax(cows, members({r.low, r.high})));
  }
}

Cows cowsFromCodes(const std::vector<int>& codes, int attributes) {
  Cows cows;
  for (int code : codes) {
    std::vector<int> cow;
    for (int a = 0; a < attributes; ++a, code /= 3) cow.push_back(code % 3);
    cows.push_back(cow);
  }
  return cows;
}

TEST(SearchTest, MatchesPlainMinimaxOnEveryHerdOfUpToSixCowsOverTwoAttributes) {
  for (int choice = 0; choice < (1 << 9); ++choice) {
    std::vector<int> codes;
    for (int code = 0; code < 9; ++code)
      if (choice >> code & 1) codes.push_back(code);
    if (codes.size() < 2 || codes.size() > 6) continue;
    SCOPED_TRACE(choice);
    expectMatchesMinimax(cowsFromCodes(codes, 2));
  }
}

TEST(SearchTest, MatchesPlainMinimaxOnRandomHerds) {
  std::mt19937 rng(20261214);
  for (int round = 0; round < 100; ++round) {
    int attributes = 3 + round % 2;
    int possible = attributes == 3 ? 27 : 81;
    std::vector<int> all(possible);
    for (int i = 0; i < possible; ++i) all[i] = i;
    std::shuffle(all.begin(), all.end(), rng);
    int cowCount = 4 + static_cast<int>(rng() % 4);  // 4 to 7
    std::vector<int> codes(all.begin(), all.begin() + cowCount);
    SCOPED_TRACE(round);
    expectMatchesMinimax(cowsFromCodes(codes, attributes));
  }
}

}  // namespace
}  // namespace herdjudge
