/*
 * Tests the run record that judge-all keeps in a run's folder. An outcome written with
 * writeRunRecord and read back with recordedOutcome returns its fields, with the detail stored in
 * its shown, escaped form. Standard-error lines are read from the folder's contestant.stderr at
 * read time. runRecordText and readRunRecord are also tested on plain text: a record that is cut
 * short, has another first line or has a field that does not parse yields nothing. So does a whole
 * record read for a run identity that differs in any one field.
 */
#include "run_record.h"

#include <gtest/gtest.h>

#include "e2e.h"
#include "placed_file.h"

namespace judgeall {
namespace {

namespace fs = std::filesystem;

// The fields in order are submission, command, herd, two limits and a flag; each entry of `others`
// in the second test changes exactly one of them.
const RunIdentity kRun{"alice", "./alice --fast", "herds/a.in", 2000, 1024, true};

HerdOutcome someOutcome() {
  HerdOutcome outcome;
  outcome.verdict = Verdict::Wrong;
  outcome.score = 0;
  outcome.questions = 7;
  outcome.timeMs = 81;
  // 5000000000 is above 2^32, so the read-back check shows the peak memory is kept at full width.
  outcome.peakKib = 5000000000;
  outcome.detail = "line\nbreak \x1b[2J";
  return outcome;
}

TEST(RunRecord, OutcomeSurvivesAWriteAndARead) {
  testsupport::TempDir dir;
  ASSERT_TRUE(writeRunRecord(dir.path(), kRun, someOutcome()));
  const auto read = recordedOutcome(dir.path(), kRun);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->herd, "herds/a.in");
  EXPECT_EQ(read->verdict, Verdict::Wrong);
  EXPECT_EQ(read->questions, 7);
  EXPECT_EQ(read->timeMs, 81);
  EXPECT_EQ(read->detail, "line\\x0abreak \\x1b[2J") << "kept as it is shown";
  EXPECT_EQ(read->peakKib, 5000000000);
  EXPECT_TRUE(read->stderrLines.empty());
  // The first lines of standard error come from the kept folder's file.
  testsupport::writeFile(dir / "contestant.stderr", "\ndebug 1\n");
  // The empty first line of the file is dropped, so the only line returned is "debug 1".
  EXPECT_EQ(recordedOutcome(dir.path(), kRun)->stderrLines, std::vector<std::string>{"debug 1"});
  EXPECT_FALSE(fs::exists(dir / "judged.txt.part"));
  HerdOutcome none;
  none.verdict = Verdict::JudgeError;
  ASSERT_TRUE(writeRunRecord(dir.path(), kRun, none));
  // A default HerdOutcome comes back with timeMs -1, so a run with no measured time round-trips as
  // -1.
  EXPECT_EQ(recordedOutcome(dir.path(), kRun)->timeMs, -1);
}

// A record counts only whole and only for the same run: the same
// submission and command, herd and limits.
TEST(RunRecord, CutShortOrAnotherRunsRecordIsNone) {
  const std::string whole = runRecordText(kRun, someOutcome());
  ASSERT_TRUE(readRunRecord(whole, kRun));
  struct Case { const char* what; std::string text; RunIdentity run; };
  // Each case damages one thing: the end, the middle of a line, the whole text, the first line
  // (replaced by another form's header), the time field ("8x" is no number) and the verdict name.
  std::vector<Case> cases = {
      {"cut before its end", whole.substr(0, whole.size() - 4), kRun},
      {"cut in a line", whole.substr(0, whole.size() / 2), kRun},
      {"empty", "", kRun},
      {"another form", "judge-all run record 2" + whole.substr(whole.find('\n')), kRun},
      {"no number", std::string(whole).replace(whole.find("time-ms 81"), 10, "time-ms 8x"), kRun},
      {"no verdict", std::string(whole).replace(whole.find("verdict WRONG"), 13, "verdict RIGHT"), kRun},
  };
  // Each identity differs from kRun in exactly one field, so a record counts only for the same
  // submission, command, herd, both limits and flag.
  const RunIdentity others[] = {{"bob", kRun.command, kRun.herd, 2000, 1024, true},
                                {kRun.submission, "./alice", kRun.herd, 2000, 1024, true},
                                {kRun.submission, kRun.command, "herds/b.in", 2000, 1024, true},
                                {kRun.submission, kRun.command, kRun.herd, 3000, 1024, true},
                                {kRun.submission, kRun.command, kRun.herd, 2000, 0, true},
                                {kRun.submission, kRun.command, kRun.herd, 2000, 1024, false}};
  for (const RunIdentity& other : others) cases.push_back({"another run", whole, other});
  // The failure message prints the text that was wrongly accepted.
  for (const Case& c : cases) EXPECT_FALSE(readRunRecord(c.text, c.run)) << c.what << ":\n" << c.text;
}

TEST(RunRecord, NoFolderNoRecord) {
  testsupport::TempDir dir;
  EXPECT_FALSE(writeRunRecord(dir / "missing", kRun, someOutcome()));
  EXPECT_FALSE(recordedOutcome(dir / "missing", kRun));
  placeFile(dir / "big" / "judged.txt", std::string(1 << 20, 'x'));
  EXPECT_FALSE(recordedOutcome(dir / "big", kRun));
}

}  // namespace
}  // namespace judgeall
