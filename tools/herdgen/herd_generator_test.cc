/*
 * Tests the herd generator: its herds pass the contestant's reader with the asked shape, a seed
 * reproduces a herd, bad shapes are refused with messages, pickShape picks only shapes that hold
 * their cows, and ranges parse.
 */
#include "herd_generator.h"

#include <gtest/gtest.h>

#include <sstream>

#include "herd_file.h"

namespace herdgen {
namespace {

TEST(HerdGenerator, WritesValidHerdsOfTheAskedShape) {
  // The shapes include edge cases: 27 and 16 use every combination of 3^3 and 2^4, and the 50-cow
  // shapes rely on the capped count.
  const HerdShape shapes[] = {
      {2, 1, 2}, {3, 1, 3}, {27, 3, 3}, {16, 4, 2}, {50, 8, 3}, {50, 6, 2}, {2, 8, 1 + 1}};
  for (const HerdShape& shape : shapes) {
    Random random(42);
    const std::string text = generateHerd(shape, random);
    std::istringstream in(text);
    // The contestant's reader refuses alike cows, bad values and bad counts.
    const contestant::Herd herd = contestant::readHerd(in, "generated");
    EXPECT_EQ(static_cast<int>(herd.cows.size()), shape.cows);
    EXPECT_EQ(herd.attributes, shape.attributes);
    for (const auto& cow : herd.cows) {
      // Each value index must stay below shape.values, so only the first `values` letters appear.
      for (int a = 0; a < shape.attributes; ++a) EXPECT_LT(cow[a], shape.values);
    }
    EXPECT_EQ(text.substr(0, text.find('\n')),
              std::to_string(shape.cows) + " " + std::to_string(shape.attributes));
  }
}

TEST(HerdGenerator, SameSeedSameHerd) {
  Random a(7), b(7), c(8);
  const HerdShape shape{20, 5, 3};
  const std::string first = generateHerd(shape, a);
  EXPECT_EQ(first, generateHerd(shape, b));
  // The seeds are fixed, so this difference is the same on every run.
  EXPECT_NE(first, generateHerd(shape, c));
}

TEST(HerdGenerator, RefusesImpossibleShapes) {
  struct Case { HerdShape shape; const char* message; };
  // Messages are matched as substrings. {2, 8, 1} fails because a single value allows only one
  // distinct cow, whatever the attribute count.
  const Case cases[] = {
      {{5, 2, 2}, "5 cows cannot all be different: 2 attribute(s) with 2 value(s) give only 4"},
      {{2, 8, 1}, "2 cows cannot all be different"},
      {{1, 2, 3}, "the number of cows must be between 2 and 50, not 1"},
      {{51, 8, 3}, "the number of cows must be between 2 and 50, not 51"},
      {{4, 0, 3}, "the number of attributes must be between 1 and 8, not 0"},
      {{4, 9, 3}, "the number of attributes must be between 1 and 8, not 9"},
      {{4, 4, 4}, "the number of values used must be between 1 and 3, not 4"},
  };
  for (const Case& c : cases) {
    Random random(1);
    try {
      generateHerd(c.shape, random);
      ADD_FAILURE() << "accepted " << c.shape.cows << " " << c.shape.attributes;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(HerdGenerator, PicksOnlyShapesThatHoldTheCows) {
  Random random(3);
  // Pairs holding fewer than 30 cows, such as (3, 3) with 27, must never be picked, so every
  // result passes checkShape with at least 30 cows.
  for (int i = 0; i < 200; ++i) {
    const HerdShape shape = pickShape({30, 50}, {1, 8}, {1, 3}, random);
    EXPECT_NO_THROW(checkShape(shape));
    EXPECT_GE(shape.cows, 30);
  }
  // At most 2^3 = 8 different cows, fewer than 10.
  EXPECT_THROW(pickShape({10, 20}, {1, 3}, {2, 2}, random), std::invalid_argument);
}

TEST(HerdGenerator, ParsesRanges) {
  EXPECT_EQ(parseRange("7", "--cows").low, 7);
  EXPECT_EQ(parseRange("7", "--cows").high, 7);
  EXPECT_EQ(parseRange("2-20", "--cows").low, 2);
  EXPECT_EQ(parseRange("2-20", "--cows").high, 20);
  // "3-" has an empty upper bound, "5-2" runs backwards, "2-3-4" has a bad upper half, and "1e3"
  // is not all digits.
  for (const char* bad : {"", "x", "3-", "5-2", "2-3-4", "1e3"}) {
    EXPECT_THROW(parseRange(bad, "--cows"), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace herdgen
