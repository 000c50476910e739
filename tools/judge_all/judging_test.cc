/*
 * Checks with gtest how the pieces of a judged run are read and combined into a verdict, score and
 * detail, and how outcomes are printed as a table, CSV and JSON. The pieces are runtimer's report,
 * result.txt, the relay transcript and the sandbox report. Each classify case starts from
 * judgedRun, a good run that scores 10 in 37 ms, and changes one piece through the case's
 * function. It then compares the outcome under a 1000 ms limit. The other tests cover the helpers
 * classify relies on: the transcript summary, transcript entries, runtimer time lines, shown text
 * and the start of standard error.
 */
#include "judging.h"

#include <gtest/gtest.h>

#include <sstream>

#include "relay_output.h"
#include "report.h"
#include "runner_report.h"
#include "shown_text.h"

namespace judgeall {
namespace {

// Wraps the text in an istringstream so summarizeTranscript reads it as it would read a transcript
// file.
TranscriptSummary transcriptOf(const std::string& text) {
  std::istringstream in(text);
  return summarizeTranscript(in);
}

// A run that went through: runtimer reported a time, relay left its transcript, and the sandbox started the
// contestant and was ended with the run, its report cut short.
RunArtifacts judgedRun(const std::string& result, const std::string& transcript) {
  RunArtifacts run;
  // The fourth member is false here; the runtimer-hangs case sets it true, with -1 as the third,
  // and expects a judge error.
  run.runner = {true, "", 0, false};
  // Every Ok case expects timeMs 37, which classify takes from this line of runtimer's report.
  run.runnerOutput = "37 milliseconds\n";
  run.result = result;
  run.transcript = transcriptOf(transcript);
  // The peak here is 2048, while endedSandbox reports 3000, so a test can tell which report gave
  // the peak.
  run.sandbox = sandboxreport::parse("started\npeak-kib 2048\n");
  return run;
}

// The report of a sandbox that saw the contestant's end: `ending` is its
// exit or killed record.
sandboxreport::Report endedSandbox(const std::string& ending) {
  // Only the ending line differs between cases. For example, endedSandbox("exit 3") gives a run
  // error with detail "exit status 3" below.
  return sandboxreport::parse("started\npeak-kib 3000\n" + ending + "\nstderr-bytes 0\nend\n");
}

// Two questions and a claim that the grader closed with DONE. The CRLF line ends must still leave
// DONE as the last grader reply, because the Ok cases need that agreement.
const std::string kFullDialogue = "1: Q 1 X\r\n2: 0\r\n1: Q 2 X\r\n2: 1\r\n1: C 3\r\n2: DONE\r\n1 terminated\r\n";
// The grader answered the claim C 4 with ABORT, which pairs with a WRONG result.
const std::string kAborted = "1: Q 1 X\n2: 0\n1: C 4\n2: ABORT\n1 terminated\n";
// The third question uses a lower-case x, and the grader (child 2) terminated without a reply.
const std::string kMalformed = "1: Q 1 X\n2: 0\n1: Q 1 x\n2 terminated\n";

// The forms of result.txt themselves are tested with their reader
// (herdjudge/result_text_test.cc); here, one of each kind.
TEST(Classify, ReadsTheGradersVerdicts) {
  struct Case { std::string result, transcript; Verdict verdict; int score; std::string detail; };
  // The first result puts the score on line one and the message directly after OK, and that
  // message becomes the detail. Bare OK gives an empty detail. A WRONG message spread over lines
  // is joined with spaces: "cow 4,\nbut" becomes "cow 4, but".
  const Case cases[] = {
      {"10\r\nOKStudent is better than us.\r\n", kFullDialogue, Verdict::Ok, 10, "Student is better than us."},
      {"8\nOK", kFullDialogue, Verdict::Ok, 8, ""},
      {"WRONG\nYour program claims the solution is cow 4,\nbut cow 4 was eliminated by query #1 (Q 1 X) with response 0.\n",
       kAborted, Verdict::Wrong, 0,
       "Your program claims the solution is cow 4, but cow 4 was eliminated by query #1 (Q 1 X) with response 0."},
      {"Wrong: unexpected input format: Q 1 x\n", kMalformed, Verdict::FormatFault, 0,
       "Wrong: unexpected input format: Q 1 x"},
  };
  for (const Case& c : cases) {
    HerdOutcome outcome;
    // 1000 is the time limit in ms; it reappears in TimeLimit details as "no end within 1000 ms".
    classify(judgedRun(c.result, c.transcript), 1000, outcome);
    EXPECT_EQ(outcome.verdict, c.verdict) << c.result << outcome.detail;
    EXPECT_EQ(outcome.score, c.score) << c.result;
    EXPECT_EQ(outcome.detail, c.detail) << c.result;
    // Every case keeps judgedRun's runtimer line, so the time is 37 whatever the verdict.
    EXPECT_EQ(outcome.timeMs, 37);
  }
}

// Whatever the grader cannot have written, or what disagrees with the
// transcript, is a judge error and never points.
TEST(Classify, TakesNoScoreThatTheGraderDidNotGive) {
  struct Case { const char* what; std::string result, transcript; };
  // Each result would score on its own; the transcript's last reply or the score's form makes it a
  // judge error. The grader can write 10 and 8 (accepted above) but not 9.
  const Case cases[] = {
      {"score after ABORT", "10\nOK", kAborted},
      {"score after a format fault", "10\nOK", kMalformed},
      {"score without a transcript reply", "10\nOK", "1 terminated\n"},
      {"score of no form", "9\nOK", kFullDialogue},
      {"WRONG after DONE", "WRONG\nYour program asked more than 100 questions.\n", kFullDialogue},
      {"format fault after DONE", "Wrong: unexpected input format: x\n", kFullDialogue},
      {"format fault after ABORT", "Wrong: unexpected input format: x\n", kAborted},
  };
  for (const Case& c : cases) {
    HerdOutcome outcome;
    classify(judgedRun(c.result, c.transcript), 1000, outcome);
    EXPECT_EQ(outcome.verdict, Verdict::JudgeError) << c.what;
    EXPECT_EQ(outcome.score, 0) << c.what;
  }
  HerdOutcome noForm;
  classify(judgedRun("garbage\nOK", kFullDialogue), 1000, noForm);
  // When result.txt holds no verdict, the detail quotes its first line.
  EXPECT_EQ(noForm.detail, "result.txt holds no verdict of the grader: garbage");
  HerdOutcome disagreeing;
  classify(judgedRun("10\nOK", kAborted), 1000, disagreeing);
  // The detail names both sides of the disagreement: the result's verdict and the transcript's
  // last grader reply.
  EXPECT_EQ(disagreeing.detail, "result.txt (OK) does not agree with the transcript's last grader reply (ABORT)");
  RunArtifacts noTranscript = judgedRun("10\nOK", "");
  // reset leaves no transcript at all, which alone turns a valid 10/OK result into a judge error.
  noTranscript.transcript.reset();
  HerdOutcome outcome;
  classify(noTranscript, 1000, outcome);
  EXPECT_EQ(outcome.verdict, Verdict::JudgeError);
  RunArtifacts huge = judgedRun("10\nOK", kFullDialogue);
  // The flag alone decides here, although result still holds a valid 10/OK. The outcome object is
  // reused from the previous call, so the exact detail shows classify overwrites it.
  huge.resultTooLarge = true;
  classify(huge, 1000, outcome);
  EXPECT_EQ(outcome.detail, "result.txt is larger than any verdict");
}

TEST(Transcripts, SummaryKeepsABoundedStartOfEachLine) {
  // 5 << 20 is 5 MiB of Q, far past the 300 bytes kept of any line.
  const std::string longLine(5 << 20, 'Q');
  const auto summary = transcriptOf("1: " + longLine + "\n2: herdjudge: " + longLine + "\n1: Q 1 X\n2: DONE\n2 terminated\n");
  // Counts the contestant's lines: the long one and "Q 1 X" make 2.
  EXPECT_EQ(summary.questions, 2);
  EXPECT_EQ(summary.firstContestantLine, std::string(297, 'Q'));  // 300 bytes with its mark
  // A grader reply starting with "herdjudge: " is kept as strangeReply, bounded like every other
  // kept line.
  EXPECT_EQ(summary.strangeReply.substr(0, 12), "herdjudge: Q");
  EXPECT_LE(summary.strangeReply.size(), 300u);
  EXPECT_EQ(summary.lastGraderReply, "DONE");
  // Taken from the final "2 terminated" line.
  EXPECT_EQ(summary.endedChild, 2);
}

// The entries as the relay writes them, read back; and lines that only
// look like entries.
TEST(Transcripts, EveryEntryOfTheRelaySurvivesAWriteAndARead) {
  using relay::TranscriptEntry;
  struct Case { std::string entry; TranscriptEntry::Kind kind; int child; std::string text; };
  // What lineMark and endEntry write must read back with the same kind, child and text, NUL and CR
  // bytes included. "1 terminated" after a line mark stays a line. The near misses read as kOther
  // with child 0: no space after the colon, child 3, a trailing space, no child number, and an
  // empty line.
  const Case cases[] = {
      {relay::lineMark(1) + std::string("Q 1 X"), TranscriptEntry::kLine, 1, "Q 1 X"},
      {relay::lineMark(2) + std::string("DONE"), TranscriptEntry::kLine, 2, "DONE"},
      {relay::lineMark(1), TranscriptEntry::kLine, 1, ""},
      {relay::lineMark(2) + std::string("1 terminated"), TranscriptEntry::kLine, 2, "1 terminated"},
      {relay::lineMark(1) + std::string("a\0b\r", 4), TranscriptEntry::kLine, 1, std::string("a\0b\r", 4)},
      {relay::endEntry(1), TranscriptEntry::kEnd, 1, ""},
      {relay::endEntry(2), TranscriptEntry::kEnd, 2, ""},
      {"1:Q 1 X", TranscriptEntry::kOther, 0, ""},
      {"3: Q 1 X", TranscriptEntry::kOther, 0, ""},
      {"1 terminated ", TranscriptEntry::kOther, 0, ""},
      {"terminated", TranscriptEntry::kOther, 0, ""},
      {"", TranscriptEntry::kOther, 0, ""},
  };
  for (const Case& c : cases) {
    const TranscriptEntry entry = relay::readTranscriptEntry(c.entry);
    EXPECT_EQ(entry.kind, c.kind) << c.entry;
    EXPECT_EQ(entry.child, c.child) << c.entry;
    EXPECT_EQ(entry.text, c.text) << c.entry;
  }
}

TEST(RunnerReport, TimesSurviveAWriteAndAReadAndNothingElseIsATime) {
  // 0, the int32 maximum and a negative value each round-trip through timeReport and reportedTime.
  for (std::int32_t ms : {0, 37, 2147483647, -5}) EXPECT_EQ(runtimer::reportedTime(runtimer::timeReport(ms)), ms);
  // None of these is a time. The list holds the limit report, a missing or signed number, extra or
  // doubled spaces, another unit and exponent form. It also holds 2147483648, one past the int32
  // range, and runtimer's own error line.
  for (const char* line : {runtimer::kTimeLimitReport, " milliseconds", "milliseconds", "12 milliseconds ",
                           "12  milliseconds", "+12 milliseconds", "12 ms", "1e3 milliseconds",
                           "2147483648 milliseconds", "Error creating process"}) {
    EXPECT_FALSE(runtimer::reportedTime(line)) << line;
  }
}

TEST(Classify, TellsTheContestantsFaultsFromTheJudges) {
  struct Case {
    const char* what;
    void (*change)(RunArtifacts&);
    Verdict verdict;
    std::string detail;
  };
  // Each case changes only what it names in judgedRun's good run, and every one must end with
  // score 0.
  const Case cases[] = {
      {"time limit", [](RunArtifacts& r) { r.runnerOutput = "Time limit\r\n"; r.result = ""; },
       Verdict::TimeLimit, "no end within 1000 ms"},
      {"time limit without a line of the contestant",
       [](RunArtifacts& r) { r.runnerOutput = "Time limit\n"; r.result = ""; r.transcript = transcriptOf(""); },
       Verdict::TimeLimit, "no end within 1000 ms; no line received: does the program flush its output?"},
      {"time limit after an empty line",
       [](RunArtifacts& r) { r.runnerOutput = "Time limit\n"; r.result = ""; r.transcript = transcriptOf("1: \n"); },
       Verdict::TimeLimit, "no end within 1000 ms"},
      {"time limit after a verdict", [](RunArtifacts& r) { r.runnerOutput = "Time limit\n"; r.result = "10\nOK"; },
       Verdict::TimeLimit, "no end within 1000 ms"},
      {"contestant ended without a claim",
       [](RunArtifacts& r) {
         r.result = "";
         r.transcript = transcriptOf("1: Q 1 X\n2: 0\n1 terminated\n");
         // The contestant exited 0 after one question with no claim, which is a format fault
         // rather than a run error.
         r.sandbox = endedSandbox("exit 0");
       },
       Verdict::FormatFault, "no claim: the program ended"},
      {"no result file",
       [](RunArtifacts& r) { r.result.reset(); r.transcript = transcriptOf("1 terminated\n"); r.sandbox = endedSandbox("exit 0"); },
       Verdict::FormatFault, "no claim: the program ended"},
      // The relay stops reading the contestant only at a line longer than
      // it takes, while the sandbox runs on.
      {"line too long",
       [](RunArtifacts& r) { r.result = ""; r.transcript = transcriptOf("1: Q 1 X\n2: 0\n1 terminated\n"); },
       Verdict::FormatFault, "no claim: a line longer than 1 MiB"},
      {"line too long, then an end by the closed output",
       [](RunArtifacts& r) {
         r.result = "";
         r.transcript = transcriptOf("1 terminated\n");
         // The sandbox did end here, but the output-closed record before the SIGPIPE kill keeps
         // this a too-long line rather than a death by signal.
         r.sandbox = endedSandbox("output-closed\nkilled SIGPIPE (signal 13)");
       },
       Verdict::FormatFault, "no claim: a line longer than 1 MiB"},
      {"grader replied DONE but wrote nothing",
       [](RunArtifacts& r) { r.result = ""; },
       Verdict::JudgeError, "herdjudge replied DONE but left no verdict"},
      {"grader diagnostic in the transcript",
       [](RunArtifacts& r) { r.result = ""; r.transcript = transcriptOf("1: Q 1 X\n2: herdjudge: out of memory\n1 terminated\n"); },
       Verdict::JudgeError, "herdjudge stopped: herdjudge: out of memory"},
      {"grader died mid-dialogue",
       [](RunArtifacts& r) { r.result = ""; r.transcript = transcriptOf("1: Q 1 X\n2 terminated\n"); },
       Verdict::JudgeError, "herdjudge ended without a verdict"},
      {"relay cannot start a child",
       [](RunArtifacts& r) { r.runnerOutput = "CreateProcess error\n3 milliseconds\n"; r.result = ""; r.transcript = transcriptOf(""); },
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
    // Verdicts are compared through verdictName, so a failure prints the names.
    EXPECT_EQ(verdictName(outcome.verdict), std::string(verdictName(c.verdict))) << c.what;
    EXPECT_EQ(outcome.score, 0) << c.what;
    EXPECT_EQ(outcome.detail, c.detail) << c.what;
  }
}

// The sandbox's report says how the contestant ended and whether the run
// went over its memory; only what the contestant cannot reach or cause
// makes a judge error, and nothing that it prints does.
TEST(Classify, TakesTheContestantsEndFromTheSandboxAndNeverItsOwnWords) {
  struct Case {
    const char* what;
    void (*change)(RunArtifacts&);
    Verdict verdict;
    int score;
    std::string detail;
  };
  // The contestant's own end, read from the sandbox, decides run errors and memory limits. Text in
  // its output that merely resembles the sandbox's or bwrap's lines does not. A crash after the
  // grader's verdict keeps Ok and 10.
  const Case cases[] = {
      {"crash", [](RunArtifacts& r) { r.result = ""; r.transcript = transcriptOf("1: Q 1 X\n2: 0\n1 terminated\n"); r.sandbox = endedSandbox("killed SIGSEGV (signal 11)"); },
       Verdict::RunError, 0, "killed by SIGSEGV (signal 11)"},
      {"non-zero status", [](RunArtifacts& r) { r.result = ""; r.transcript = transcriptOf("1 terminated\n"); r.sandbox = endedSandbox("exit 3"); },
       Verdict::RunError, 0, "exit status 3"},
      {"no program to run", [](RunArtifacts& r) {
         r.result = "Wrong: unexpected input format: \n";
         r.transcript = transcriptOf("1 terminated\n");
         // The cannot-run record with exit 127 outweighs the grader's format-fault result, because
         // the contestant never ran.
         r.sandbox = endedSandbox("cannot-run missing No such file or directory\nexit 127");
       },
       Verdict::RunError, 0, "cannot run the program: No such file or directory"},
      {"crash after the grader's verdict", [](RunArtifacts& r) { r.sandbox = endedSandbox("killed SIGABRT (signal 6)"); },
       Verdict::Ok, 10, ""},
      {"over the memory limit",
       [](RunArtifacts& r) { r.sandbox = sandboxreport::parse("started\npeak-kib 270000\nmemory-limit-kib 262144\n"); },
       Verdict::MemoryLimit, 0, "held more than its limit of 256 MB"},
      {"over the memory limit and ended", [](RunArtifacts& r) {
         r.result = "";
         r.transcript = transcriptOf("1: Q 1 X\n2: 0\n1 terminated\n");
         // There is no peak record here, yet the limit with a SIGKILL still gives MemoryLimit.
         // 1024 KiB shows as 1 MB, as 262144 KiB showed as 256 MB.
         r.sandbox = sandboxreport::parse("started\nmemory-limit-kib 1024\nkilled SIGKILL (signal 9)\nend\n");
       },
       Verdict::MemoryLimit, 0, "held more than its limit of 1 MB"},
      {"no report", [](RunArtifacts& r) { r.sandbox.reset(); },
       Verdict::JudgeError, 0, "the sandbox could not start the program: it left no report"},
      {"bwrap failed", [](RunArtifacts& r) { r.sandbox = sandboxreport::parse("bwrap: Can't mount proc on /newroot/proc: Operation not permitted\n"); },
       Verdict::JudgeError, 0, "the sandbox could not start the program: bwrap: Can't mount proc on /newroot/proc: Operation not permitted"},
      {"no start at the time limit", [](RunArtifacts& r) { r.runnerOutput = "Time limit\n"; r.sandbox = sandboxreport::parse(""); },
       Verdict::JudgeError, 0, "the sandbox could not start the program: it left no report"},
      {"sandbox ended abnormally", [](RunArtifacts& r) {
         // A JSON exit-code line after "started" with no end record means the sandbox itself
         // ended, with status 137, which is a judge error.
         r.sandbox = sandboxreport::parse("started\n{ \"exit-code\": 137 }\n");
       },
       Verdict::JudgeError, 0, "the sandbox failed: the sandbox ended before its report was complete: status 137"},
      {"sandbox ended at the time limit", [](RunArtifacts& r) {
         r.runnerOutput = "Time limit\n";
         // The same report under a time limit reads as the time limit, not as the sandbox's
         // failure.
         r.sandbox = sandboxreport::parse("started\n{ \"exit-code\": 137 }\n");
       },
       Verdict::TimeLimit, 0, "no end within 1000 ms"},
      {"a line that reads like the sandbox's", [](RunArtifacts& r) {
         r.result = "Wrong: unexpected input format: judge-sandbox: cannot run the program x\n";
         // The contestant printed this line itself, and the grader quoted it, so it stays a format
         // fault.
         r.transcript = transcriptOf("1: judge-sandbox: cannot run the program x\n2 terminated\n");
       },
       Verdict::FormatFault, 0, "Wrong: unexpected input format: judge-sandbox: cannot run the program x"},
      {"a line that reads like bwrap's, then an end", [](RunArtifacts& r) {
         r.result = "";
         r.transcript = transcriptOf("1: bwrap: execvp x: No such file\n1 terminated\n");
         r.sandbox = endedSandbox("exit 0");
       },
       Verdict::FormatFault, 0, "no claim: the program ended"},
  };
  for (const Case& c : cases) {
    RunArtifacts run = judgedRun("10\nOK", kFullDialogue);
    c.change(run);
    HerdOutcome outcome;
    classify(run, 1000, outcome);
    EXPECT_EQ(verdictName(outcome.verdict), std::string(verdictName(c.verdict))) << c.what;
    EXPECT_EQ(outcome.score, c.score) << c.what;
    EXPECT_EQ(outcome.detail, c.detail) << c.what;
  }
  HerdOutcome crashed;
  RunArtifacts run = judgedRun("", "1 terminated\n");
  run.sandbox = endedSandbox("exit 1");
  classify(run, 1000, crashed);
  // endedSandbox's peak of 3000 is kept on a run error too, not only on Ok.
  EXPECT_EQ(crashed.peakKib, 3000) << "the peak goes with every verdict";
}

TEST(Report, TableCsvAndJson) {
  Summary summary{"prog \"x\"", 500, {}};
  HerdOutcome ok;
  // peakKib 2049 shows in the table as 3 MB, rounded up from just over 2 MB.
  ok.herd = "herds/a.in", ok.cows = 4, ok.attributes = 2, ok.questions = 2, ok.optimum = 2, ok.verdict = Verdict::Ok,
  ok.score = 10, ok.timeMs = 12, ok.peakKib = 2049, ok.workDir = "root/001-a";
  HerdOutcome slow;
  slow.herd = "b,c.in", slow.verdict = Verdict::TimeLimit, slow.detail = "no end within 500 ms",
  slow.workDir = "root/002-b,c", slow.stderrLines = {"debug: 3 cows left", "a \\x22quote\\x22"};
  summary.herds = {ok, slow};

  std::ostringstream table;
  printTable(summary, table);
  // A TimeLimit row shows dashes for unknown counts and its verdict in place of a time. Each row
  // with a detail gets a line under the total, and its standard error is joined with " | ".
  EXPECT_EQ(table.str(),
            "herd        cows  attributes  questions  optimum  verdict     score        time  memory\n"
            "herds/a.in     4           2          2        2  OK             10       12 ms    3 MB\n"
            "b,c.in         -           -          -        -  Time limit      0  Time limit       -\n"
            "Total score: 10 of 20\n"
            "  b,c.in: Time limit: no end within 500 ms\n"
            "    its standard error began: debug: 3 cows left | a \\x22quote\\x22\n");

  std::ostringstream csv;
  writeCsv(summary, csv);
  // CSV quotes fields that hold a comma and gives the folder relative to its root ("root/001-a"
  // becomes "001-a"). Unknown numbers are left empty.
  EXPECT_EQ(csv.str(),
            "herd,cows,attributes,questions,optimum,verdict,score,time_ms,memory_kib,detail,folder,stderr\n"
            "herds/a.in,4,2,2,2,OK,10,12,2049,,001-a,\n"
            "\"b,c.in\",,,,,Time limit,0,,,no end within 500 ms,\"002-b,c\",debug: 3 cows left | a \\x22quote\\x22\n");

  std::ostringstream json;
  writeJson(summary, json);
  // The quotes in the contestant's name are escaped, and a backslash already in a stderr line is
  // escaped again.
  EXPECT_NE(json.str().find("\"contestant\": \"prog \\\"x\\\"\""), std::string::npos) << json.str();
  EXPECT_NE(json.str().find("\"total_score\": 10,\n  \"max_score\": 20"), std::string::npos);
  // Unknown counts are null in JSON.
  EXPECT_NE(json.str().find("{\"herd\": \"b,c.in\", \"cows\": null"), std::string::npos);
  EXPECT_NE(json.str().find("\"time_ms\": 12, \"memory_kib\": 2049,"), std::string::npos) << json.str();
  EXPECT_NE(json.str().find("\"detail\": \"\", \"stderr\": [],"), std::string::npos) << json.str();
  EXPECT_NE(json.str().find("\"stderr\": [\"debug: 3 cows left\", \"a \\\\x22quote\\\\x22\"],"), std::string::npos)
      << json.str();
}

// What is shown of standard error: the first lines that say anything, each
// as shown text and cut short.
TEST(StderrStartLines, FirstThreeLinesThatSayAnythingCutShort) {
  EXPECT_EQ(stderrStartLines(""), std::vector<std::string>{});
  // Blank lines, including a lone CR line, are skipped, and only the first three lines that say
  // something are kept.
  EXPECT_EQ(stderrStartLines("\n\r\none\r\ntwo\n\nthree\nfour\n"), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(stderrStartLines("\x1b[2Jbell\x07"), std::vector<std::string>{"\\x1b[2Jbell\\x07"});
  // A 200-byte line is cut to 160 bytes and marked with "...".
  EXPECT_EQ(stderrStartLines(std::string(200, 'e')), std::vector<std::string>{std::string(160, 'e') + "..."});
}

// A herd that cannot be judged has a row but no place in the maximum; a
// herd that an interrupt left unjudged has a place but no row.
TEST(Report, MaximumCountsTheHerdsThatCanBeJudged) {
  HerdOutcome ok;
  ok.herd = "a.in", ok.verdict = Verdict::Ok, ok.score = 10, ok.timeMs = 3;
  HerdOutcome bad;
  bad.herd = "bad.in", bad.detail = "the herd cannot be judged (left out of the maximum): cows 1 and 2 are alike";
  // Two rows plus two herds the interrupt left make 4 herds. bad.in cannot be judged and is left
  // out, so the maximum is 3 × 10 = 30.
  Summary summary{"prog", 500, {ok, bad}, 1, 2};
  std::ostringstream table, json;
  printTable(summary, table);
  writeJson(summary, json);
  EXPECT_NE(table.str().find("Total score: 10 of 30\n"
                             "Interrupted: 2 of 4 herds were not judged\n"
                             "  bad.in: judge error: the herd cannot be judged"), std::string::npos) << table.str();
  EXPECT_NE(json.str().find("\"max_score\": 30,\n  \"herds_not_judged\": 2"), std::string::npos) << json.str();
  // bad.in sets no verdict, yet shows as a judge error and is counted as one.
  EXPECT_EQ(summary.judgeErrors(), 1);
}

TEST(ShownText, EscapesWhatATerminalWouldActOnAndInvalidUtf8) {
  struct Case { std::string raw, shown; };
  const Case cases[] = {
      {"Q 1 X", "Q 1 X"},
      {"\x1b[2K\rOK 10", "\\x1b[2K\\x0dOK 10"},
      {std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
      {"K\xc3\xbche \xe2\x82\xac \xf0\x9f\x90\x84", "K\xc3\xbche \xe2\x82\xac \xf0\x9f\x90\x84"},  // Kühe, euro, cow
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc3", "\\xc3"},                                   // cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                          // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                 // surrogate
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},                   // C1 control sequence introducer
      {"\xe2\x80\xae" "KO", "\\xe2\\x80\\xaeKO"},          // right-to-left override
  };
  for (const Case& c : cases) {
    // Valid UTF-8 text passes unchanged. Bytes a terminal acts on (ESC, CR, NUL, DEL, C1 controls,
    // the right-to-left override) and every invalid sequence become \xNN per byte.
    EXPECT_EQ(shownText(c.raw), c.shown) << c.shown;
    EXPECT_EQ(shownText(c.shown), c.shown) << "showing again changes nothing";
  }
}

TEST(Report, ShowsTheContestantsBytesEscapedEverywhere) {
  Summary summary{"prog", 500, {}};
  HerdOutcome forged;
  forged.herd = "h\xff.in", forged.verdict = Verdict::FormatFault;
  forged.detail = "Wrong: unexpected input format: \x1b[1A\rOK 10 \xfe\n";
  summary.herds = {forged};
  std::ostringstream table, csv, json;
  printTable(summary, table);
  writeCsv(summary, csv);
  writeJson(summary, json);
  // No raw ESC, CR or invalid byte from the herd name or the detail may reach any of the three
  // outputs.
  for (const std::string& text : {table.str(), csv.str(), json.str()}) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    EXPECT_EQ(text.find('\xff'), std::string::npos) << text;
    EXPECT_EQ(text.find('\xfe'), std::string::npos) << text;
  }
  // Even the detail's trailing newline is escaped, as \x0a.
  EXPECT_NE(table.str().find("h\\xff.in: format fault: Wrong: unexpected input format: \\x1b[1A\\x0dOK 10 \\xfe\\x0a"),
            std::string::npos) << table.str();
}

}  // namespace
}  // namespace judgeall
