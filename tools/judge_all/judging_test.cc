#include "judging.h"

#include <gtest/gtest.h>

#include <sstream>

#include "report.h"

namespace judgeall {
namespace {

// A run that went through: herdjudge accepted the herd, runtimer reported
// a time, and relay left its transcript.
RunArtifacts judgedRun(const std::string& result, const std::string& transcript) {
  RunArtifacts run;
  run.graderCheck = {true, "", 1, false};
  run.runner = {true, "", 0, false};
  run.runnerOutput = "37 milliseconds\n";
  run.result = result;
  run.transcript = transcript;
  return run;
}

const std::string kFullDialogue = "1: Q 1 X\r\n2: 0\r\n1: Q 2 X\r\n2: 1\r\n1: C 3\r\n2: DONE\r\n1 terminated\r\n";

TEST(Classify, ReadsTheGradersVerdicts) {
  struct Case { std::string result; Verdict verdict; int score; std::string detail; };
  const Case cases[] = {
      {"10\nOK", Verdict::Ok, 10, ""},
      {"10\r\nOKStudent is better than us.\r\n", Verdict::Ok, 10, "Student is better than us."},
      {"8\nOK", Verdict::Ok, 8, ""},
      {"WRONG\nYour program claims the solution is cow 4,\nbut cow 4 was eliminated by query #1 (Q 1 X) with response 0.\n",
       Verdict::Wrong, 0,
       "Your program claims the solution is cow 4, but cow 4 was eliminated by query #1 (Q 1 X) with response 0."},
      {"WRONG\nThe following cows are still consistent with the answers given:\n     1 2 3 4\n",
       Verdict::Wrong, 0, "The following cows are still consistent with the answers given: 1 2 3 4"},
      {"Wrong: unexpected input format: Q 1 x\n", Verdict::FormatFault, 0,
       "Wrong: unexpected input format: Q 1 x"},
      {"Wrong: unexpected input format: C 1 ", Verdict::FormatFault, 0, "Wrong: unexpected input format: C 1 "},
      {"garbage\n", Verdict::JudgeError, 0, "result.txt holds no verdict: garbage"},
  };
  for (const Case& c : cases) {
    HerdOutcome outcome;
    classify(judgedRun(c.result, kFullDialogue), 1000, outcome);
    EXPECT_EQ(outcome.verdict, c.verdict) << c.result;
    EXPECT_EQ(outcome.score, c.score) << c.result;
    EXPECT_EQ(outcome.detail, c.detail) << c.result;
    EXPECT_EQ(outcome.questions, 2);
    EXPECT_EQ(outcome.timeMs, 37);
  }
}

TEST(Classify, TellsTheContestantsFaultsFromTheJudges) {
  struct Case {
    const char* what;
    void (*change)(RunArtifacts&);
    Verdict verdict;
    std::string detail;
  };
  const Case cases[] = {
      {"time limit", [](RunArtifacts& r) { r.runnerOutput = "Time limit\r\n"; r.result = ""; },
       Verdict::TimeLimit, "no end within 1000 ms"},
      {"time limit after a verdict", [](RunArtifacts& r) { r.runnerOutput = "Time limit\n"; r.result = "10\nOK"; },
       Verdict::TimeLimit, "no end within 1000 ms"},
      {"contestant ended without a claim",
       [](RunArtifacts& r) { r.result = ""; r.transcript = "1: Q 1 X\n2: 0\n1 terminated\n"; },
       Verdict::FormatFault, "the program ended without a claim"},
      {"no result file",
       [](RunArtifacts& r) { r.result.reset(); r.transcript = "1 terminated\n"; },
       Verdict::FormatFault, "the program ended without a claim"},
      {"grader refuses the herd",
       [](RunArtifacts& r) { r.graderCheck.exitCode = 2; r.graderCheckErrors = "herdjudge: guess.in: cows 1 and 2 are alike\n"; },
       Verdict::JudgeError, "herdjudge cannot judge the herd (exit status 2): herdjudge: guess.in: cows 1 and 2 are alike"},
      {"grader cannot start",
       [](RunArtifacts& r) { r.graderCheck = {false, "No such file or directory", -1, false}; },
       Verdict::JudgeError, "herdjudge cannot start: No such file or directory"},
      {"grader hangs on the herd", [](RunArtifacts& r) { r.graderCheck = {true, "", -1, true}; },
       Verdict::JudgeError, "herdjudge took too long to read the herd"},
      {"grader diagnostic in the transcript",
       [](RunArtifacts& r) { r.result = ""; r.transcript = "1: Q 1 X\n2: herdjudge: out of memory\n1 terminated\n"; },
       Verdict::JudgeError, "herdjudge stopped: herdjudge: out of memory"},
      {"grader died mid-dialogue",
       [](RunArtifacts& r) { r.result = ""; r.transcript = "1: Q 1 X\n2 terminated\n"; },
       Verdict::JudgeError, "herdjudge ended without a verdict"},
      {"relay cannot start a child",
       [](RunArtifacts& r) { r.runnerOutput = "CreateProcess error\n3 milliseconds\n"; r.result = ""; r.transcript = ""; },
       Verdict::JudgeError, "relay cannot start the contestant or herdjudge"},
      {"runtimer cannot start relay", [](RunArtifacts& r) { r.runnerOutput = "Error creating process\n"; },
       Verdict::JudgeError, "runtimer: Error creating process"},
      {"runtimer silent", [](RunArtifacts& r) { r.runnerOutput = ""; }, Verdict::JudgeError, "runtimer: no report"},
      {"runtimer hangs", [](RunArtifacts& r) { r.runner = {true, "", -1, true}; },
       Verdict::JudgeError, "runtimer did not end long after the time limit"},
  };
  for (const Case& c : cases) {
    RunArtifacts run = judgedRun("10\nOK", kFullDialogue);
    c.change(run);
    HerdOutcome outcome;
    classify(run, 1000, outcome);
    EXPECT_EQ(verdictName(outcome.verdict), std::string(verdictName(c.verdict))) << c.what;
    EXPECT_EQ(outcome.score, 0) << c.what;
    EXPECT_EQ(outcome.detail, c.detail) << c.what;
  }
}

TEST(HerdFiles, SizeFromTheFirstTwoNumbers) {
  EXPECT_EQ(readHerdSize("4 2\nX X\n"), (std::pair{4, 2}));
  EXPECT_EQ(readHerdSize("\n 50\t8 X"), (std::pair{50, 8}));
  EXPECT_FALSE(readHerdSize("four 2"));
  EXPECT_FALSE(readHerdSize("4"));
}

TEST(Report, TableCsvAndJson) {
  Summary summary{"prog \"x\"", 500, {}};
  HerdOutcome ok;
  ok.herd = "a.in", ok.cows = 4, ok.attributes = 2, ok.questions = 2, ok.verdict = Verdict::Ok,
  ok.score = 10, ok.timeMs = 12, ok.workDir = "root/001-a";
  HerdOutcome slow;
  slow.herd = "b,c.in", slow.verdict = Verdict::TimeLimit, slow.detail = "no end within 500 ms",
  slow.workDir = "root/002-b,c";
  summary.herds = {ok, slow};

  std::ostringstream table;
  printTable(summary, table);
  EXPECT_EQ(table.str(),
            "herd    cows  attributes  questions  verdict     score        time\n"
            "a.in       4           2          2  OK             10       12 ms\n"
            "b,c.in     -           -          -  Time limit      0  Time limit\n"
            "Total score: 10 of 20\n"
            "  b,c.in: Time limit: no end within 500 ms\n");

  std::ostringstream csv;
  writeCsv(summary, csv);
  EXPECT_EQ(csv.str(),
            "herd,cows,attributes,questions,verdict,score,time_ms,detail,folder\n"
            "a.in,4,2,2,OK,10,12,,001-a\n"
            "\"b,c.in\",,,,Time limit,0,,no end within 500 ms,\"002-b,c\"\n");

  std::ostringstream json;
  writeJson(summary, json);
  EXPECT_NE(json.str().find("\"contestant\": \"prog \\\"x\\\"\""), std::string::npos) << json.str();
  EXPECT_NE(json.str().find("\"total_score\": 10,\n  \"max_score\": 20"), std::string::npos);
  EXPECT_NE(json.str().find("{\"herd\": \"b,c.in\", \"cows\": null"), std::string::npos);
}

}  // namespace
}  // namespace judgeall
