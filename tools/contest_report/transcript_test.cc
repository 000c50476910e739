// The relay's transcript read with bounds: its entries as written, the
// first line out of the relay's form, and a stop after more than any
// dialogue can leave.
#include "transcript.h"

#include <gtest/gtest.h>

#include <sstream>

namespace contestreport {
namespace {

using namespace std::string_literals;

Transcript read(const std::string& text) {
  std::istringstream in(text);
  return readTranscript(in);
}

// The entries as "1:text", "2:text", "1 end", "2 end".
std::vector<std::string> shape(const Transcript& transcript) {
  std::vector<std::string> out;
  for (const TranscriptEntry& e : transcript.entries) {
    switch (e.kind) {
      case TranscriptEntry::kContestantLine: out.push_back("1:" + e.text); break;
      case TranscriptEntry::kGraderLine: out.push_back("2:" + e.text); break;
      case TranscriptEntry::kContestantEnded: out.push_back("1 end"); break;
      case TranscriptEntry::kGraderEnded: out.push_back("2 end"); break;
    }
  }
  return out;
}

TEST(ReadTranscript, TakesTheRelaysEntriesWithEitherLineEnd) {
  const struct {
    std::string text;
    std::vector<std::string> entries;
  } cases[] = {
      {"1: Q 1 X\n2: 0\n1: C 3\n2: DONE\n1 terminated\n", {"1:Q 1 X", "2:0", "1:C 3", "2:DONE", "1 end"}},
      {"1: Q 1 X\r\n2: 0\r\n2 terminated\r\n", {"1:Q 1 X", "2:0", "2 end"}},
      // An empty line, a NUL byte and a carriage return inside a line are
      // the contestant's bytes.
      {"1: \n2: 0\n1: a\0b\rc\n"s, {"1:", "2:0", "1:a\0b\rc"s}},
      // A relay ended from outside leaves its last entry unfinished.
      {"1: Q 1 X\n2: 0\n1: Q 2", {"1:Q 1 X", "2:0", "1:Q 2"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    const Transcript transcript = read(c.text);
    EXPECT_EQ(shape(transcript), c.entries) << c.text;
    EXPECT_EQ(transcript.faultLine, 0u) << c.text;
    EXPECT_FALSE(transcript.cut) << c.text;
  }
}

TEST(ReadTranscript, StopsAtTheFirstLineOutOfTheRelaysForm) {
  const struct {
    std::string text;
    std::size_t faultLine;
    std::string faultText;
  } cases[] = {
      {"1: Q 1 X\n2: 0\nnoise\n1: C 3\n", 3, "noise"},
      {"1:Q 1 X\n", 1, "1:Q 1 X"},
      {"3: Q 1 X\n", 1, "3: Q 1 X"},
      {"2: 0\n", 1, "2: 0"},                        // the grader never speaks first
      {"1: Q 1 X\n1: Q 2 X\n", 2, "1: Q 2 X"},      // two lines of one side in a row
      {"1: C 3\n1 terminated\n2: DONE\n", 3, "2: DONE"},  // anything after the end
      {"1: Q\n2: 0 terminated\n", 0, ""},          // a reply that only looks like an end
  };
  for (const auto& c : cases) {
    const Transcript transcript = read(c.text);
    EXPECT_EQ(transcript.faultLine, c.faultLine) << c.text;
    EXPECT_EQ(transcript.faultText, c.faultText) << c.text;
    EXPECT_EQ(transcript.entries.size(), c.faultLine ? c.faultLine - 1 : 2) << c.text;
  }
}

TEST(ReadTranscript, KeepsOnlyTheStartOfALongLineButItsWholeLength) {
  const std::string line(100000, 'Q');
  const Transcript transcript = read("1: " + line + "\r\n2 terminated\r\n");
  ASSERT_EQ(transcript.entries.size(), 2u);
  EXPECT_EQ(transcript.entries[0].text, line.substr(0, kKeptLineBytes));
  EXPECT_EQ(transcript.entries[0].length, line.size());
  EXPECT_TRUE(transcript.entries[0].cut());
}

TEST(ReadTranscript, StopsReadingBeyondWhatADialogueCanLeave) {
  std::string manyEntries;
  for (std::size_t i = 0; i < kMaxTranscriptEntries; ++i) manyEntries += i % 2 ? "2: 0\n" : "1: Q 1 X\n";
  const Transcript exactly = read(manyEntries);
  EXPECT_FALSE(exactly.cut);
  EXPECT_EQ(exactly.entries.size(), kMaxTranscriptEntries);
  const Transcript more = read(manyEntries + "1: Q 1 X\n");
  EXPECT_TRUE(more.cut);
  EXPECT_EQ(more.entries.size(), kMaxTranscriptEntries);

  // One line longer than all the bytes a transcript may have: reading
  // stops within it.
  std::istringstream endless("1: " + std::string(kMaxTranscriptBytes + 10, 'x') + "\n");
  const Transcript huge = readTranscript(endless);
  EXPECT_TRUE(huge.cut);
  EXPECT_TRUE(huge.entries.empty());
  EXPECT_GT(endless.rdbuf()->in_avail(), 0);
}

}  // namespace
}  // namespace contestreport
