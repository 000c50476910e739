/*
 * Unit tests for the cow set helpers, herd reading, answer masks, the announcement, the command
 * line, and the rejection of faulty herds through the whole grader. read wraps text in a
 * StringSource and cows builds a set from one-based cow numbers. Each rejected herd must stop the
 * grader before it replies, with exit status 2, no output, an empty verdict and a single
 * diagnostic line.
 */
#include "herd.h"

#include <gtest/gtest.h>

#include "grader.h"
#include "testing/grader_test_support.h"

namespace herdjudge {
namespace {

using testing::kFourCows;
using testing::runGraderOn;

HerdReading read(const std::string& text) {
  StringSource source(text);
  return readHerd(source);
}

// Takes one-based numbers while singleCow takes indexes: cows({1, 64}) sets bits 0 and 63.
CowSet cows(std::initializer_list<int> numbers) {
  CowSet set;
  for (int n : numbers) set = set | singleCow(n - 1);
  return set;
}

TEST(CowSetTest, SingleCowAndCount) {
  EXPECT_EQ(singleCow(0), (CowSet{1, 0}));
  EXPECT_EQ(singleCow(31), (CowSet{2147483648u, 0}));
  // Indexes 0 to 31 sit in the low word and 32 on in the high word; 49 is bit 17 of the high word,
  // and the whole herd of 50 fills the low word and 18 high bits.
  EXPECT_EQ(singleCow(32), (CowSet{0, 1}));
  EXPECT_EQ(singleCow(49), (CowSet{0, 131072}));
  EXPECT_EQ(countCows({}), 0);
  EXPECT_EQ(countCows(cows({1, 64})), 2);
  EXPECT_EQ(countCows(wholeHerd(50)), 50);
  EXPECT_EQ(wholeHerd(50), (CowSet{0xFFFFFFFFu, 0x3FFFFu}));
  // 0x80000001 has 2 bits and 0xF0F0F0F0 has 16, for 18 in all.
  EXPECT_EQ(countCows({0x80000001u, 0xF0F0F0F0u}), 18);  // gaps of zero nibbles
}

// The count is defined as the sum of the bit counts of each word's 4-bit
// groups; the hardware count must agree with that on any word.
TEST(CowSetTest, CountAgreesWithFourBitGroups) {
  // Sums a table of bit counts over each 4-bit group: 0xF0 gives 0 + 4 = 4.
  auto byGroups = [](std::uint32_t word) {
    static const int bits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    int n = 0;
    for (; word != 0; word >>= 4) n += bits[word & 0xF];
    return n;
  };
  std::uint32_t word = 0x9E3779B9u;
  for (int i = 0; i < 100000; ++i) {
    // Each round multiplies and adds to get the next word deterministically; the high word is
    // XORed with a pattern so that the two words differ.
    word = word * 1664525u + 1013904223u;
    CowSet set{word, word ^ 0xA5A5A5A5u};
    ASSERT_EQ(countCows(set), byGroups(set.low) + byGroups(set.high)) << set.low;
  }
  // Edge words: none set, the lowest bit, all bits, the top bit alone and the low half.
  for (std::uint32_t w : {0u, 1u, 0xFFFFFFFFu, 0x80000000u, 0x0000FFFFu})
    EXPECT_EQ(countWord(w), byGroups(w)) << w;
}

TEST(HerdTest, FourCowsGiveTheirMasksWhateverTheLayout) {
  // Four layouts of the same four cows (XX, XY, YX, YY): the shared text, one line, mixed tabs,
  // carriage returns and blank lines, and words with trailing letters. All must give the same
  // masks.
  for (const std::string& text :
       {std::string(kFourCows), std::string("4 2 X X X Y Y X Y Y"),
        std::string("\t4\r\n2\n\nX\nX X\tY\r\nY  X Y\nY\n"), std::string("4 2 Xa X X Yb Y Xc Y Y")}) {
    SCOPED_TRACE(text);
    HerdReading reading = read(text);
    ASSERT_TRUE(reading.ok) << reading.error;
    AnswerMaskTable m = buildAnswerMasks(reading.herd);
    EXPECT_EQ(m[0][0], cows({}));
    // Subset 1 is {X}: in attribute 1 only cows 1 and 2 have X. Subset 6 in attribute 2 is {Y, Z};
    // no cow has Z, so it equals the Y cows 2 and 4.
    EXPECT_EQ(m[0][1], cows({1, 2}));
    EXPECT_EQ(m[0][2], cows({3, 4}));
    EXPECT_EQ(m[0][3], cows({1, 2, 3, 4}));
    EXPECT_EQ(m[0][4], cows({}));
    EXPECT_EQ(m[0][7], cows({1, 2, 3, 4}));
    EXPECT_EQ(m[1][1], cows({1, 3}));
    EXPECT_EQ(m[1][2], cows({2, 4}));
    EXPECT_EQ(m[1][6], cows({2, 4}));
    // The herd has two attributes, so rows 2 on must stay empty.
    for (int a = 2; a < maxAttributes; ++a)
      for (int s = 0; s < 8; ++s) EXPECT_TRUE(isEmpty(m[a][s]));
  }
}

TEST(HerdTest, AcceptsSignsAndIgnoresTokensAfterTheLastValue) {
  // Both counts carry a plus sign, and YYY is exactly three characters. The words after the third
  // value are left unread.
  HerdReading reading = read("+3 +1 Z YYY X not a value 999");
  ASSERT_TRUE(reading.ok) << reading.error;
  EXPECT_EQ(reading.herd.cowCount, 3);
  EXPECT_EQ(reading.herd.values[0][0], 2);
  EXPECT_EQ(reading.herd.values[1][0], 1);
  EXPECT_EQ(reading.herd.values[2][0], 0);
}

// A contestant that takes the herd on its standard input gets it in one
// form, whatever the file's layout and words.
TEST(HerdTest, AnnouncementHasOneLinePerCowOfSingleLetters) {
  // "Zed" reads as Z and "XX" as X, yet the announcement prints only single letters with one blank
  // between them.
  HerdReading reading = read("+3 2 Zed\tY\n\nXX YYY X Z trailing words");
  ASSERT_TRUE(reading.ok) << reading.error;
  EXPECT_EQ(herdAnnouncement(reading.herd), "3 2\nZ Y\nX Y\nX Z\n");
}

// Herds that cannot be judged stop the grader before the dialogue: one
// diagnostic line naming the file and the fault, nothing on standard
// output, an empty verdict and exit status 2.
TEST(HerdTest, RejectsHerdsThatCannotBeJudged) {
  struct Case {
    std::string herd;
    std::string fault;
  };
  // "3 2 X Y Z Z X Ya" gives cows XY, ZZ and XY, since "Ya" reads as Y. "2 2 X Y Z" holds three of
  // the four values it needs. "XYZW" is the shortest word that is too long.
  const Case cases[] = {
      {"", "the file ends before the cow count"},
      {"  \n", "the file ends before the cow count"},
      {"4", "the file ends before the attribute count"},
      {"1 2 X X", "the cow count must be a whole number from 2 to 50, found \"1\""},
      {"51 1", "the cow count must be a whole number from 2 to 50, found \"51\""},
      {"-4 2", "the cow count must be a whole number from 2 to 50, found \"-4\""},
      {"4x 2", "the cow count must be a whole number from 2 to 50, found \"4x\""},
      {"99999999999999999999 1", "found \"99999999999999999999\""},
      {"- 1", "found \"-\""},
      {"4 0", "the attribute count must be a whole number from 1 to 8, found \"0\""},
      {"4 9", "the attribute count must be a whole number from 1 to 8, found \"9\""},
      {"2 1 X", "the file ends before the value of cow 2, attribute 1"},
      {"2 2 X Y Z", "the file ends before the value of cow 2, attribute 2"},
      {"2 2 X Y Z W", "cow 2, attribute 2: value \"W\" does not begin with X, Y or Z"},
      {"2 1 x Y", "cow 1, attribute 1: value \"x\" does not begin with X, Y or Z"},
      {"2 1 \x01 Y", "cow 1, attribute 1: value \"\\x01\" does not begin with X, Y or Z"},
      {"2 1 X XYZW", "cow 2, attribute 1: value \"XYZW\"... is longer than three characters"},
      {"3 2 X Y Z Z X Ya", "cows 1 and 3 are alike in every attribute"},
      {"2 1 Z Z", "cows 1 and 2 are alike in every attribute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.herd);
    // The dialogue is never answered, because the herd is rejected first.
    testing::Outcome o = runGraderOn(c.herd, "Q 1 X\nC 1\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.result, "");
    // rfind at position 0 checks a prefix; guess.in is the herd file when no file is named.
    EXPECT_EQ(o.err.rfind("herdjudge: herd file \"guess.in\": ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find(c.fault), std::string::npos) << o.err;
    // The only line feed is the last byte, so the diagnostic is exactly one line.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
  }
}

TEST(HerdTest, MissingHerdFileStopsBeforeTheDialogue) {
  // No files exist, so the herd file named after -v cannot be opened.
  testing::Outcome o = testing::runWithFiles({}, "C 1\n", {"-v", "herd.in"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.result, "");
  EXPECT_EQ(o.err, "herdjudge: cannot open the herd file \"herd.in\"\n");
}

TEST(CommandLineTest, FirstArgumentAloneMayBeTheVerboseOption) {
  struct Case {
    std::vector<std::string> args;
    bool verbose;
    std::string file;
  };
  // Only a first argument of exactly "-v" turns verbose on, and the herd file is the next
  // argument. "-v" in any other place, or "-vv", counts as a file name or is ignored, and
  // arguments after the file are dropped.
  const Case cases[] = {
      {{}, false, "guess.in"},
      {{"-v"}, true, "guess.in"},
      {{"herd.in"}, false, "herd.in"},
      {{"herd.in", "-v"}, false, "herd.in"},
      {{"-v", "-v"}, true, "-v"},
      {{"-v", "a", "b"}, true, "a"},
      {{"-vv"}, false, "-vv"},
  };
  for (const Case& c : cases) {
    CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.verbose, c.verbose);
    EXPECT_EQ(line.herdFile, c.file);
  }
}

}  // namespace
}  // namespace herdjudge
