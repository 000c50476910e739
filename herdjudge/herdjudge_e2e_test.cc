// End-to-end scenarios: the built herdjudge program in a fresh directory
// with a herd file, fed a dialogue on standard input.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::withLineEnds;

// Four cows over two attributes, one for each of XX, XY, YX and YY.
const char* const kFourCows = "4 2\nX X\nX Y\nY X\nY Y\n";

struct Scenario {
  std::string name;
  std::vector<std::string> args;
  std::string input;
  std::string out;     // as the program writes it, "\n" for its line end
  std::string result;  // likewise
  int status;
};

// Runs the built program with the given arguments in the scenario's directory and feeds `input` to
// its standard input.
RunResult runIn(const TempDir& dir, const std::vector<std::string>& args,
                const std::string& input) {
  std::vector<std::string> argv = testsupport::targetCommand("herdjudge");
  argv.insert(argv.end(), args.begin(), args.end());
  testsupport::RunOptions options;
  options.workDir = dir.path();
  options.input = input;
  return testsupport::run(argv, options);
}

TEST(HerdjudgeEndToEnd, JudgedAndFaultyRuns) {
  // "Q 1 X Y Z" puts every cow on the yes side, so each of the hundred questions gets the reply 1.
  // The 101st line, a bare "Q", meets the question limit rather than a format fault.
  std::string hundred, ones;
  for (int i = 0; i < 100; ++i) {
    hundred += "Q 1 X Y Z\n";
    ones += "1\n";
  }
  // In "scored", Q 1 X leaves cows 3 and 4, Q 2 X leaves cow 3, and carriage returns are accepted.
  // "verbose" has no final line feed, yet C 3 is still judged. Its poss pairs show the high and
  // low words: 15 is cows 1 to 4, 12 is cows 3 and 4, and 4 is cow 3. The second question splits
  // one cow from one with zero questions on each side, and the reply is 1. A bad claim line ends
  // its verdict without a line feed, while a bad question line ends its verdict with one.
  const Scenario scenarios[] = {
      {"scored", {}, "Q 1 X\r\nQ 2 X\r\nC 3\r\n", "0\n1\nDONE\n", "10\nOK", 0},
      {"wrong claim", {"herd.in"}, "Q 1 X\nQ 2 X\nC 4\n", "0\n1\nABORT\n",
       "WRONG\nYour program claims the solution is cow 4,\n"
       "but cow 4 was eliminated by query #2 (Q 2 X) with response 1.\n",
       0},
      {"premature claim", {}, "Q 1 X\nC 3\n", "0\nABORT\n",
       "WRONG\nThe following cows are still consistent with the answers given:\n     3 4\n", 0},
      {"question limit", {}, hundred + "Q\n", ones + "ABORT\n",
       "WRONG\nYour program asked more than 100 questions.\n", 0},
      {"malformed question", {}, "Q 1 X\nQ 1 x\n", "0\n",
       "Wrong: unexpected input format: Q 1 x\n", 1},
      {"malformed claim", {}, "C 1 \n", "", "Wrong: unexpected input format: C 1 ", 1},
      // Byte 26 ends a text stream on Windows; the grader reads bytes.
      {"byte 26 is a line", {}, "Q 1 X\n\x1a\nC 3\n", "0\n",
       "Wrong: unexpected input format: \x1a\n", 1},
      {"verbose", {"-v", "herd.in"}, "Q 1 X\nQ 2 X\nC 3",
       "poss = 0,15\nfcnt = 2; tcnt = 2\nfquestions = 1; tquestions = 1\n0\n"
       "poss = 0,12\nfcnt = 1; tcnt = 1\nfquestions = 0; tquestions = 0\n1\n"
       "poss = 0,4\nDONE\n",
       "10\nOK", 0},
  };
  // Each scenario runs in a fresh directory holding both herd files and a stale verdict, and
  // nothing may appear on standard error.
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    TempDir dir;
    testsupport::writeFile(dir / "guess.in", kFourCows);
    testsupport::writeFile(dir / "herd.in", kFourCows);
    // The stale text must be gone afterwards, which shows result.txt is replaced rather than
    // appended to.
    testsupport::writeFile(dir / "result.txt", "an old verdict that must go\n");
    RunResult r = runIn(dir, s.args, s.input);
    EXPECT_EQ(r.out, withLineEnds(s.out));
    EXPECT_EQ(testsupport::readFile(dir / "result.txt"), withLineEnds(s.result));
    EXPECT_EQ(r.exitCode, s.status);
    EXPECT_EQ(r.err, "");
  }
}

// Faults on the judge's side stop the run with exit status 2 before any reply, and leave
// result.txt present but empty.
TEST(HerdjudgeEndToEnd, JudgeSideStopsLeaveAnEmptyVerdict) {
  struct Case {
    std::string name;
    std::string herd;  // empty: no herd file
    std::string diagnostic;
  };
  const Case cases[] = {
      {"missing herd file", "", "herdjudge: cannot open the herd file \"guess.in\""},
      {"alike cows", "3 1\nX\nY\nX\n",
       "herdjudge: herd file \"guess.in\": cows 1 and 3 are alike in every attribute"},
      {"bad value", "2 2\nX Y\nY Q\n",
       "herdjudge: herd file \"guess.in\": cow 2, attribute 2: value \"Q\" does not begin with X, "
       "Y or Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // With no herd text, no guess.in is written, which gives the missing-file case.
    if (!c.herd.empty()) testsupport::writeFile(dir / "guess.in", c.herd);
    testsupport::writeFile(dir / "result.txt", "an old verdict\n");
    RunResult r = runIn(dir, {}, "Q 1 X\nC 1\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, withLineEnds(c.diagnostic + "\n"));
    // result.txt must still exist, emptied, since it is created before the herd is read.
    ASSERT_TRUE(std::filesystem::exists(dir / "result.txt"));
    EXPECT_EQ(testsupport::readFile(dir / "result.txt"), "");
  }
}

// --help, as the first argument, says what the program does and nothing
// else happens: no herd is read, no result.txt is made.
TEST(HerdjudgeEndToEnd, HelpSaysWhatTheProgramDoes) {
  // --help is checked for both programs; the directory must stay empty, so no herd is read and no
  // result.txt is made.
  struct Case { std::string program, says; };
  const Case cases[] = {{"herdjudge", "The grader of the cow-guessing task."},
                        {"model-contestant", "One of the kit's contestants"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TempDir dir;
    std::vector<std::string> argv = testsupport::targetCommand(c.program);
    argv.push_back("--help");
    testsupport::RunOptions options;
    options.workDir = dir.path();
    options.input = "Q 1 X\nC 1\n";
    RunResult r = testsupport::run(argv, options);
    EXPECT_EQ(r.exitCode, 0);
    // The output must begin with "usage: " and the program's name.
    EXPECT_EQ(r.out.rfind("usage: " + c.program + " ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("cannot open"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// A directory named result.txt makes creating the verdict file fail, and the program must stop
// with exit status 2 before it answers any question.
TEST(HerdjudgeEndToEnd, ResultFileThatCannotBeCreatedStopsAtOnce) {
  TempDir dir;
  testsupport::writeFile(dir / "guess.in", kFourCows);
  std::filesystem::create_directory(dir / "result.txt");
  RunResult r = runIn(dir, {}, "Q 1 X\nQ 2 X\nC 3\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("herdjudge: cannot create result.txt in the current directory: ", 0), 0u) << r.err;
}

}  // namespace
