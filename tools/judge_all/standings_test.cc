/*
 * Checks the standings on one fixed contest of four submissions and three herds, the second of
 * which fails its check. The tests cover ranks with ties, the exact terminal table and CSV,
 * fragments of the JSON, and the one-submission summary. A name and a refusal carry an escape
 * byte, so the tests also see where text is shown escaped.
 */
#include "standings.h"

#include <gtest/gtest.h>

#include <sstream>

namespace judgeall {
namespace {

// Sets only what the standings read: ok, the cow and attribute counts and the optimum.
ContestHerd goodHerd(const std::string& path, int cows, int attributes, int optimum) {
  ContestHerd herd{path, {}};
  herd.check.ok = true;
  herd.check.herd.cowCount = cows;
  herd.check.herd.attributeCount = attributes;
  herd.check.optimum = optimum;
  return herd;
}

// questions and timeMs are fixed at 4 and 12, as the JSON fragment for bob's b.in run expects.
// peakKib is left at its default, which is written as null.
HerdOutcome run(const std::string& herd, Verdict verdict, int score, const std::string& detail = "") {
  HerdOutcome outcome;
  outcome.herd = herd;
  outcome.verdict = verdict;
  outcome.score = score;
  outcome.questions = 4;
  outcome.timeMs = 12;
  outcome.detail = detail;
  return outcome;
}

// Four submissions over two herds that can be judged and one that
// cannot; bob met a judge error, carol was cut off by an interrupt, dave
// was refused at the start check.
ContestResults someContest() {
  // check.ok is never set here, and the table then prints this herd as cannot be judged.
  ContestHerd bad{"set2/herd-001.in", {}};
  bad.check.error = "cows 1 and 2 are alike in every attribute";
  ContestResults results = emptyResults({{"alice", "./alice", {}}, {"bob", "./bob", {}}, {"carol\x1b[2J", "./c", {}},
                                         {"dave", "./dave", {}}},
                                        {goodHerd("herds/herd-001.in", 4, 2, 2), bad, goodHerd("b.in", 10, 3, 4)}, 2000);
  // Every submission shares this run on the bad herd, so it shows "-" in every cell and is left
  // out of the judge-error lines.
  const HerdOutcome badRun = run("set2/herd-001.in", Verdict::JudgeError, 0, "the herd cannot be judged");
  results.submissions[0].runs = {run("herds/herd-001.in", Verdict::Ok, 10), badRun, run("b.in", Verdict::Ok, 8)};
  results.submissions[1].runs = {run("herds/herd-001.in", Verdict::Ok, 10), badRun,
                                 run("b.in", Verdict::JudgeError, 0, "runtimer: no report")};
  // carol's missing b.in run is the run the interrupt left unjudged ("1 of 8" in the table).
  results.submissions[2].runs = {run("herds/herd-001.in", Verdict::Wrong, 0), badRun, std::nullopt};
  results.submissions[3].refusal = "its program cannot be run: Exec format error\x1b";
  results.submissions[3].runs = {run("herds/herd-001.in", Verdict::Refused, 0), badRun, run("b.in", Verdict::Refused, 0)};
  results.interrupted = true;
  return results;
}

TEST(Standings, RanksShareTiesAndKeepTheGivenOrder) {
  ContestResults results = someContest();
  // The totals are 18 (10 + 8), 10 (the judge error scores 0), 0 and 0, giving 1, 2, 3, 3.
  EXPECT_EQ(ranksOf(results), (std::vector<int>{1, 2, 3, 3}));
  results.submissions[1].runs[2] = run("b.in", Verdict::Ok, 8);
  results.submissions[2].runs[2] = run("b.in", Verdict::Ok, 10);
  // bob now has 18 and carol 10: totals 18, 18, 10, 0 give 1, 1, 3, 4.
  EXPECT_EQ(ranksOf(results), (std::vector<int>{1, 1, 3, 4}));
  results.submissions[2].runs[0] = run("herds/herd-001.in", Verdict::Ok, 10);
  // carol now has 20, above the tied 18s, so she is 1 and both 18s are 2.
  EXPECT_EQ(ranksOf(results), (std::vector<int>{2, 2, 1, 4}));
}

TEST(Standings, TableNamesEveryHerdByItsPath) {
  std::ostringstream out;
  printStandings(someContest(), out);
  // carol's escape byte prints as \x1b and widens the submission column to 14. Rank, total and
  // cells are right-aligned; the submission column is left-aligned.
  EXPECT_EQ(out.str(),
            "rank  submission    total    1  2    3\n"
            "   1  alice            18   10  -    8\n"
            "   2  bob              10   10  -  err\n"
            "   3  carol\\x1b[2J      0    0  -    -\n"
            "   3  dave              0  ref  -  ref\n"
            "Maximum: 20 points; a cell is the run's score, err a judge error, ref refused at the start check, - not "
            "judged\n"
            "herd 1: herds/herd-001.in: 4 cows, 2 attributes, optimum 2\n"
            "herd 2: set2/herd-001.in: cannot be judged (left out of the maximum): cows 1 and 2 are alike in every "
            "attribute\n"
            "herd 3: b.in: 10 cows, 3 attributes, optimum 4\n"
            "  bob on b.in: judge error: runtimer: no report\n"
            "  dave: refused, it cannot start: its program cannot be run: Exec format error\\x1b\n"
            "Interrupted: 1 of 8 runs were not judged\n");
}

TEST(Standings, CsvAndJson) {
  const ContestResults results = someContest();
  std::ostringstream csv, json;
  writeStandingsCsv(results, csv);
  writeStandingsJson(results, json);
  // Rows are in the given order. The unjudgeable herd and carol's missing run give empty fields.
  EXPECT_EQ(csv.str(),
            "rank,submission,total,herds/herd-001.in,set2/herd-001.in,b.in\n"
            "1,alice,18,10,,8\n"
            "2,bob,10,10,,judge error\n"
            "3,carol\\x1b[2J,0,0,,\n"
            "3,dave,0,refused,,refused\n");
  // The JSON is checked by fragments. The refusal comes out escaped as in the table, with its
  // backslash doubled for JSON. The last fragment is carol's missing run as null.
  for (const char* part : {"\"max_total\": 20,\n\"interrupted\": true",
                           "{\"path\": \"herds/herd-001.in\", \"cows\": 4, \"attributes\": 2, \"optimum\": 2, \"error\": null}",
                           "\"optimum\": null, \"error\": \"cows 1 and 2 are alike in every attribute\"}",
                           "{\"name\": \"bob\", \"command\": \"./bob\", \"rank\": 2, \"total\": 10, \"refused\": null, "
                           "\"runs\": [",
                           "\"total\": 0, \"refused\": \"its program cannot be run: Exec format error\\\\x1b\", \"runs\": [",
                           "{\"herd\": \"b.in\", \"verdict\": \"refused\", \"score\": 0,",
                           "{\"herd\": \"b.in\", \"verdict\": \"judge error\", \"score\": 0, \"questions\": 4, "
                           "\"time_ms\": 12, \"memory_kib\": null, \"detail\": \"runtimer: no report\", \"stderr\": [], "
                           "\"folder\": \"\"}",
                           ",\n  null]}"}) {
    EXPECT_NE(json.str().find(part), std::string::npos) << part << "\nin:\n" << json.str();
  }
}

// The one-submission form's table: the judged herds, the unjudged counted.
TEST(Standings, SummaryOfTheFirstSubmission) {
  ContestResults results = someContest();
  results.submissions.erase(results.submissions.begin(), results.submissions.begin() + 2);
  // Only carol is left: her command, two runs (herd 1 and the bad herd) and one herd not judged
  // (b.in).
  results.submissions.pop_back();
  const Summary summary = summaryOf(results);
  EXPECT_EQ(summary.contestant, "./c");
  ASSERT_EQ(summary.herds.size(), 2u);
  EXPECT_EQ(summary.herds[1].herd, "set2/herd-001.in");
  EXPECT_EQ(summary.notJudged, 1);
  EXPECT_EQ(summary.maxScore(), 20);
}

}  // namespace
}  // namespace judgeall
