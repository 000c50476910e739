#include "search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

#include "testing/exhaustive_search_oracle.h"
#include "testing/grader_test_support.h"

namespace herdjudge {
namespace {

using testing::ExhaustiveSearch;
using Cows = std::vector<std::vector<int>>;  // [cow][attribute], X = 0

Herd makeHerd(const Cows& cows) {
  Herd herd;
  herd.cowCount = static_cast<int>(cows.size());
  herd.attributeCount = cows.empty() ? 0 : static_cast<int>(cows[0].size());
  for (int k = 0; k < herd.cowCount; ++k)
    for (int a = 0; a < herd.attributeCount; ++a) herd.values[k][a] = cows[k][a];
  return herd;
}

QuestionSearch searchFor(const Cows& cows) {
  Herd herd = makeHerd(cows);
  return QuestionSearch(buildAnswerMasks(herd), herd.attributeCount);
}

ExhaustiveSearch oracleFor(const Cows& cows) {
  Herd herd = makeHerd(cows);
  return ExhaustiveSearch(buildAnswerMasks(herd), herd.attributeCount);
}

CowSet all(const Cows& cows) { return wholeHerd(static_cast<int>(cows.size())); }

// Cows numbered by code: value of attribute a is digit a of the code in
// base `values`.
Cows cowsFromCodes(const std::vector<int>& codes, int attributes, int values = 3) {
  Cows cows;
  for (int code : codes) {
    std::vector<int> cow;
    for (int a = 0; a < attributes; ++a, code /= values) cow.push_back(code % values);
    cows.push_back(cow);
  }
  return cows;
}

const Cows kSix = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};

TEST(ExhaustiveSearchTest, SixCowsGiveOptimumThreeAndThreeRecordsInOrder) {
  ExhaustiveSearch oracle = oracleFor(kSix);
  testing::OracleResult result = oracle.findBestQuestion(all(kSix));
  EXPECT_EQ(result.bestScore, 3);
  EXPECT_EQ(result.bestQuestion, 8);  // the first of several questions that score 3
  const std::uint32_t expectedLow[] = {60, 51, 15};  // cows 3-6, cows 1 2 5 6, cows 1-4
  ASSERT_EQ(oracle.records().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(oracle.records()[i].first, (CowSet{expectedLow[i], 0}));
    EXPECT_EQ(oracle.records()[i].second, 2);
  }
  // The set of cows 3 to 6 is best split by attribute 1 in {Y}.
  EXPECT_EQ(oracle.findBestQuestion({60, 0}).bestQuestion, 16);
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

TEST(ExhaustiveSearchTest, MatchesPlainMinimaxOnSmallHerds) {
  std::mt19937 rng(20261214);
  for (int round = 0; round < 100; ++round) {
    int attributes = 3 + round % 2;
    std::vector<int> codes(attributes == 3 ? 27 : 81);
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<int>(i);
    std::shuffle(codes.begin(), codes.end(), rng);
    codes.resize(4 + rng() % 4);  // 4 to 7 cows
    Cows cows = cowsFromCodes(codes, attributes);
    SCOPED_TRACE(round);
    ExhaustiveSearch oracle = oracleFor(cows);
    ASSERT_EQ(oracle.findBestQuestion(all(cows)).bestScore, plainMinimax(cows, members(all(cows))));
    for (const auto& [set, count] : oracle.records()) ASSERT_EQ(count, plainMinimax(cows, members(set)));
  }
}

TEST(SearchTest, OptimaOfSmallHerds) {
  struct Case {
    Cows cows;
    int optimum;
  };
  const Case cases[] = {
      {kSix, 3},
      {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 2},
      {{{0}, {2}}, 1},
      {{{0}, {1}, {2}}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(searchFor(c.cows).optimum(all(c.cows)), c.optimum);
}

TEST(SearchTest, SetThatNoQuestionSplitsStopsTheSearch) {
  // The reader never lets such herds through; the search still refuses
  // them: four alike cows met inside the herd, two alike cows as the whole
  // herd, a herd without attributes, and a herd of one cow.
  const Cows fourAlike = {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}};
  EXPECT_THROW(searchFor(fourAlike).optimum(all(fourAlike)), UnsplittableSet);
  const Cows twoAlike = {{2}, {2}};
  EXPECT_THROW(searchFor(twoAlike).optimum(all(twoAlike)), UnsplittableSet);
  QuestionSearch noAttribute(AnswerMaskTable{}, 0);
  EXPECT_THROW(noAttribute.optimum(wholeHerd(2)), UnsplittableSet);
  const Cows one = {{1, 2}};
  EXPECT_THROW(searchFor(one).optimum(all(one)), UnsplittableSet);
}

TEST(SearchTest, SetsOfUpToThreeCowsNeedNoSearch) {
  QuestionSearch search = searchFor(kSix);
  EXPECT_EQ(search.questionsLeft({}), -1);
  EXPECT_EQ(search.questionsLeft({1, 0}), 0);
  EXPECT_EQ(search.questionsLeft({7, 0}), 2);
  EXPECT_EQ(search.memo().entryCount(), 0u);
  EXPECT_EQ(search.scans(), 0u);
}

// The fast search gives the oracle's optimum and, for every set that the
// oracle records, its count; each set asked of the search that computed the
// optimum, in the oracle's record order, so that the bounds left by earlier
// answers are used.
void expectMatchesOracle(const Cows& cows) {
  ExhaustiveSearch oracle = oracleFor(cows);
  QuestionSearch search = searchFor(cows);
  ASSERT_EQ(search.optimum(all(cows)), oracle.findBestQuestion(all(cows)).bestScore);
  for (const auto& [set, count] : oracle.records())
    ASSERT_EQ(search.questionsLeft(set), count) << set.high << "," << set.low;
}

// Every subset of `size` cows of the `values`^`attributes` possible cows,
// for sizes from 2 to `most`, through `check`.
template <typename Check>
void forEveryHerd(int attributes, int values, int most, Check check) {
  int possible = 1;
  for (int a = 0; a < attributes; ++a) possible *= values;
  for (std::uint32_t choice = 0; choice < (std::uint32_t{1} << possible); ++choice) {
    int size = __builtin_popcount(choice);
    if (size < 2 || size > most) continue;
    std::vector<int> codes;
    for (int code = 0; code < possible; ++code)
      if (choice >> code & 1) codes.push_back(code);
    check(cowsFromCodes(codes, attributes, values), choice);
  }
}

TEST(SearchTest, MatchesTheOracleOnEverySetOfEverySmallHerd) {
  // Herds of every size drawn from 2 attributes over 3 values, 3 over 2
  // values and 4 over 2 values (up to 9 cows); for each, every subset of the
  // herd is asked, whether the oracle records it or not.
  struct Universe {
    int attributes, values, most;
  };
  for (Universe u : {Universe{2, 3, 9}, Universe{3, 2, 8}, Universe{4, 2, 9}, Universe{1, 3, 3}}) {
    forEveryHerd(u.attributes, u.values, u.most, [&](const Cows& cows, std::uint32_t choice) {
      SCOPED_TRACE(::testing::Message() << u.attributes << "x" << u.values << " herd " << choice);
      ExhaustiveSearch oracle = oracleFor(cows);
      QuestionSearch search = searchFor(cows);
      ASSERT_EQ(search.optimum(all(cows)), oracle.findBestQuestion(all(cows)).bestScore);
      std::uint32_t herd = (std::uint32_t{1} << cows.size()) - 1;
      for (std::uint32_t subset = 0; subset <= herd; ++subset)
        ASSERT_EQ(search.questionsLeft({subset, 0}), oracle.questionsLeft({subset, 0})) << subset;
    });
  }
}

TEST(SearchTest, MatchesTheOracleOnEveryHerdOfThreeAttributesUpToFiveCows) {
  forEveryHerd(3, 3, 5, [](const Cows& cows, std::uint32_t choice) {
    SCOPED_TRACE(choice);
    expectMatchesOracle(cows);
  });
}

// Random herds of 2 to 50 cows with 1 to 8 attributes over 2 or 3 values.
// HERDKIT_SEARCH_HERDS sets their number; the sanitizer build, many times
// slower, checks fewer unless told otherwise.
int randomHerdCount() { return herdjudge::testing::herdCount("HERDKIT_SEARCH_HERDS", 3000, 1000); }

TEST(SearchTest, MatchesTheOracleOnRandomHerdsOfAllSizes) {
  std::mt19937 rng(11);
  for (int round = 0, herds = randomHerdCount(); round < herds; ++round) {
    int values = 2 + static_cast<int>(rng() % 2);
    int attributes = 1 + static_cast<int>(rng() % 8);
    int possible = 1;
    for (int a = 0; a < attributes; ++a) possible *= values;
    int cowCount = 2 + static_cast<int>(rng() % std::min(49, possible - 1));
    std::vector<int> codes(possible);
    for (int i = 0; i < possible; ++i) codes[i] = i;
    std::shuffle(codes.begin(), codes.end(), rng);
    codes.resize(cowCount);
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << cowCount << " cows, "
                                      << attributes << " attributes, " << values << " values");
    expectMatchesOracle(cowsFromCodes(codes, attributes, values));
  }
}

TEST(MemoTableTest, KeepsBoundsOfManySetsAsItGrows) {
  MemoTable memo;
  std::size_t firstBytes = memo.bytesHeld();
  std::mt19937_64 rng(5);
  std::vector<std::pair<CowSet, MemoTable::Bounds>> stored;
  // The largest set of 50 cows and the largest counts, then many at random.
  stored.push_back({wholeHerd(50), {49, 49}});
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t key = rng() & ((std::uint64_t{1} << 50) - 1);
    if (key == 0) continue;
    int lower = static_cast<int>(rng() % 50);
    stored.push_back({{std::uint32_t(key), std::uint32_t(key >> 32)}, {lower, lower + int(rng() % 3)}});
  }
  for (const auto& [set, bounds] : stored) memo.store(set, {0, 0});
  for (const auto& [set, bounds] : stored) memo.store(set, bounds);  // replaces
  EXPECT_EQ(memo.entryCount(), stored.size());
  EXPECT_GT(memo.bytesHeld(), firstBytes);
  for (const auto& [set, bounds] : stored) {
    MemoTable::Bounds found;
    ASSERT_TRUE(memo.find(set, found));
    EXPECT_EQ(found.lower, bounds.lower);
    EXPECT_EQ(found.upper, bounds.upper);
  }
  MemoTable::Bounds none;
  EXPECT_FALSE(memo.find({3, 0}, none));
}

}  // namespace
}  // namespace herdjudge
