/*
 * Checks WorstCaseSearch several ways: against hand-computed optima; against an unmemoised brute
 * force on every subset of random small herds; and by playing 50-cow herds against answers that
 * always take the costlier side. It also checks the text of questionLine and the bit helpers
 * countCows and firstCow.
 */
#include "worst_case_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>

namespace contestant {
namespace {

Herd herdOf(const std::string& text) {
  std::istringstream in(text);
  return readHerd(in, "test herd");
}

// Plain minimax over all seven value subsets of every attribute, without a
// memo: obviously correct, and fast enough for a handful of cows.
int bruteForce(const Herd& herd, const std::vector<int>& cows) {
  // Zero or one cow needs no question.
  if (cows.size() <= 1) return 0;
  int best = 1000;
  for (int a = 0; a < herd.attributes; ++a) {
    // Subset 7 is left out, but it matches every cow and would be skipped as not splitting anyway.
    // Subsets 4, 5 and 6 are the complements that the search omits, so agreement here shows that
    // omitting them loses nothing.
    for (unsigned subset = 1; subset < 7; ++subset) {
      std::vector<int> yes, no;
      // Bit v of the subset says whether value v answers yes.
      for (int c : cows) ((subset >> herd.cows[c][a]) & 1 ? yes : no).push_back(c);
      if (yes.empty() || no.empty()) continue;
      best = std::min(best, 1 + std::max(bruteForce(herd, yes), bruteForce(herd, no)));
    }
  }
  return best;
}

std::vector<int> cowsOf(CowBits bits) {
  std::vector<int> cows;
  // Indices are 0-based, matching herd.cows and the bit numbering the search uses.
  for (int c = 0; c < 64; ++c) if (bits >> c & 1) cows.push_back(c);
  return cows;
}

Herd randomHerd(std::mt19937& random, int maxCows) {
  // Each herd uses 1 to 3 attributes and one shared count of 1 to 3 values, so most herds are
  // small enough for the brute force.
  std::uniform_int_distribution<int> attributes(1, 3), values(1, 3);
  for (;;) {
    Herd herd;
    herd.attributes = attributes(random);
    const int valueCount = values(random);
    int capacity = 1;
    // The capacity is valueCount to the power of the attribute count, the number of distinct cows
    // possible. With 2 values and 3 attributes it is 8.
    for (int a = 0; a < herd.attributes; ++a) capacity *= valueCount;
    // A single value allows only one distinct cow, below the two-cow minimum, so the herd is
    // redrawn.
    if (capacity < 2) continue;
    // Capping the count at the capacity lets the rejection loop below finish.
    const int cowCount = std::uniform_int_distribution<int>(2, std::min(maxCows, capacity))(random);
    std::set<Cow> seen;
    while (static_cast<int>(herd.cows.size()) < cowCount) {
      Cow cow{};
      for (int a = 0; a < herd.attributes; ++a) {
        cow[a] = static_cast<std::uint8_t>(random() % valueCount);
      }
      // Repeats are dropped because the search cannot split cows that are alike.
      if (seen.insert(cow).second) herd.cows.push_back(cow);
    }
    return herd;
  }
}

TEST(WorstCaseSearch, KnownHerds) {
  struct Case { const char* herd; int optimum; };
  const Case cases[] = {
      {"2 1 X Y", 1},
      {"3 1 X Y Z", 2},
      {"4 2 X X X Y Y X Y Y", 2},
      {"6 2 X X X Y Y X Y Y Z X Z Y", 3},
      {"5 3 X X X Y X X X Y X X X Y Z Z Z", 3},
  };
  for (const Case& c : cases) {
    // Herds go through readHerd, so they also pass its validity checks. The six-cow case reaches
    // its lower bound of 3.
    WorstCaseSearch search(herdOf(c.herd));
    EXPECT_EQ(search.questionsNeeded(search.wholeHerd()), c.optimum) << c.herd;
  }
}

TEST(WorstCaseSearch, MatchesBruteForceOnEverySubsetOfSmallHerds) {
  // A fixed seed makes any failing round reproducible by number.
  std::mt19937 random(20261214);
  for (int round = 0; round < 150; ++round) {
    const Herd herd = randomHerd(random, 8);
    WorstCaseSearch search(herd);
    // wholeHerd is 2^n - 1 here, so this visits every non-empty subset, single cows included.
    for (CowBits subset = 1; subset <= search.wholeHerd(); ++subset) {
      const std::vector<int> cows = cowsOf(subset);
      const int expected = bruteForce(herd, cows);
      ASSERT_EQ(search.questionsNeeded(subset), expected) << "round " << round;
      // bestQuestion throws for fewer than two cows.
      if (cows.size() < 2) continue;
      // The chosen question splits the set, and neither side needs more
      // than the rest of the worst case.
      const Question question = search.bestQuestion(subset);
      const CowBits yes = search.yesSide(subset, question);
      ASSERT_NE(yes, 0u);
      ASSERT_NE(yes, subset);
      // Each side must be solvable in one question less than the whole, so the chosen question
      // keeps the optimum.
      EXPECT_LE(bruteForce(herd, cowsOf(yes)), expected - 1);
      EXPECT_LE(bruteForce(herd, cowsOf(subset & ~yes)), expected - 1);
    }
  }
}

TEST(WorstCaseSearch, LargeHerdAgainstWorstCaseAnswersTakesExactlyOptimum) {
  std::mt19937 random(7);
  for (int round = 0; round < 5; ++round) {
    Herd herd;
    herd.attributes = 8;
    std::set<Cow> seen;
    // Eight three-valued attributes allow 6561 distinct cows, so 50 distinct ones are found
    // quickly.
    while (herd.cows.size() < 50) {
      Cow cow{};
      for (int a = 0; a < 8; ++a) cow[a] = static_cast<std::uint8_t>(random() % 3);
      if (seen.insert(cow).second) herd.cows.push_back(cow);
    }
    WorstCaseSearch search(herd);
    const int optimum = search.questionsNeeded(search.wholeHerd());
    // Five questions separate at most 2^5 = 32 cows.
    EXPECT_GE(optimum, 6);  // 50 cows cannot be told apart in 5 questions
    CowBits cows = search.wholeHerd();
    int asked = 0;
    while (countCows(cows) > 1) {
      const CowBits yes = search.yesSide(cows, search.bestQuestion(cows));
      const CowBits no = cows & ~yes;
      // The simulated answer keeps the side needing more questions; ties go to the yes side.
      cows = search.questionsNeeded(yes) >= search.questionsNeeded(no) ? yes : no;
      ++asked;
    }
    // Against these answers the chosen questions use exactly the predicted count, never more.
    EXPECT_EQ(asked, optimum);
  }
}

TEST(WorstCaseSearch, AlikeCowsCannotBeSplit) {
  Herd herd;
  herd.attributes = 1;
  // Built by hand because readHerd refuses alike cows.
  herd.cows = {Cow{}, Cow{}};
  WorstCaseSearch search(herd);
  // The search throws when no question splits the set.
  EXPECT_THROW(search.questionsNeeded(search.wholeHerd()), std::runtime_error);
}

TEST(QuestionLine, ListsValuesInOrder) {
  EXPECT_EQ(questionLine({0, 1}), "Q 1 X");
  EXPECT_EQ(questionLine({7, 6}), "Q 8 Y Z");
  EXPECT_EQ(questionLine({2, 7}), "Q 3 X Y Z");
}

// The set helpers stand in for <bit>, which the C++17 submissions lack.
TEST(CowBits, CountsCowsAndFindsTheFirst) {
  struct Row {
    CowBits cows;
    int count, first;
  };
  const Row rows[] = {
      {1, 1, 1}, {0b1100, 2, 3}, {CowBits{1} << 49, 1, 50}, {CowBits{1} << 63, 1, 64}, {~CowBits{0}, 64, 1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(countCows(row.cows), row.count) << row.cows;
    EXPECT_EQ(firstCow(row.cows), row.first) << row.cows;
  }
  // The empty set counts as no cows.
  EXPECT_EQ(countCows(0), 0);
}

}  // namespace
}  // namespace contestant
