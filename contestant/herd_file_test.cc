/*
 * Tests readHerd on in-memory text named "h.in". One herd checks that values are read regardless
 * of line layout and that they map to 0, 1 and 2. A table of bad inputs checks that each one is
 * refused with a message saying where.
 */
#include "herd_file.h"

#include <gtest/gtest.h>

#include <sstream>

namespace contestant {
namespace {

Herd parse(const std::string& text) {
  std::istringstream in(text);
  return readHerd(in, "h.in");
}

TEST(HerdFile, ReadsValuesWhateverTheLineLayout) {
  // "Xa" and "YZ" are read by their first letter. The words after the third cow are never read.
  const Herd herd = parse("3 2\nX Y\n  Z\tXa YZ\nZ Y\ntrailing words are ignored");
  EXPECT_EQ(herd.attributes, 2);
  ASSERT_EQ(herd.cows.size(), 3u);
  EXPECT_EQ(herd.cows[0][0], 0);
  EXPECT_EQ(herd.cows[0][1], 1);
  EXPECT_EQ(herd.cows[1][0], 2);
  EXPECT_EQ(herd.cows[1][1], 0);
  EXPECT_EQ(herd.cows[2][0], 1);
  EXPECT_EQ(herd.cows[2][1], 2);
}

TEST(HerdFile, RefusesBadFilesSayingWhere) {
  struct Case { const char* text; const char* message; };
  const Case cases[] = {
      {"", "h.in: the number of cows is not an integer"},
      {"1 1 X", "the number of cows 1 is not between 2 and 50"},
      {"51 1", "the number of cows 51 is not between 2 and 50"},
      {"2 0", "the number of attributes 0 is not between 1 and 8"},
      {"2 9", "the number of attributes 9 is not between 1 and 8"},
      {"2 x", "the number of attributes is not an integer"},
      {"2 2 X Y X", "the file ends before the value of cow 2, attribute 2"},
      {"2 2 X Y W X", "bad value \"W\" for cow 2, attribute 1"},
      {"2 1 X XXXX", "bad value \"XXXX\" for cow 2, attribute 1"},
      {"3 1 X Y X", "cows 1 and 3 are alike in every attribute"},
  };
  // A case fails if parse returns. Messages are matched as substrings, so only the first case
  // needs the "h.in: " prefix.
  for (const Case& c : cases) {
    try {
      parse(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.text << " gave: " << error.what();
    }
  }
}

}  // namespace
}  // namespace contestant
