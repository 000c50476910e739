// The kit's programs together, as judging runs them:
//   runtimer "relay \"<contestant>\" herdjudge" <ms>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "e2e.h"

using namespace testsupport;

namespace {

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      result.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  return result;
}

bool built(const std::string& program) {
  return std::filesystem::exists(targetPath(program));
}

RunOptions inDir(const TempDir& dir) {
  RunOptions options;
  options.workDir = dir.path();
  return options;
}

const char kHerd[] = "4 2\nX X\nX Y\nY X\nY Y\n";

struct Script {
  std::string name;
  std::string lines;
};

void PrintTo(const Script& script, std::ostream* os) { *os << script.name; }

class GraderUnderRelayTest : public testing::TestWithParam<Script> {};

// The verdict that the grader writes when it reads the script directly is
// the one that it writes when the script's contestant talks to it through
// the relay.
TEST_P(GraderUnderRelayTest, GivesTheVerdictOfARunAlone) {
  if (!built("herdjudge")) GTEST_SKIP() << "herdjudge is not built";
  TempDir alone, relayed;
  for (const TempDir* dir : {&alone, &relayed}) {
    writeFile(*dir / "guess.in", kHerd);
    writeFile(*dir / "script.txt", GetParam().lines);
  }
  RunOptions direct = inDir(alone);
  direct.input = GetParam().lines;
  RunResult byItself = run(targetCommand("herdjudge"), direct);

  std::vector<std::string> argv = targetCommand("relay");
  argv.push_back(platform::joinCommandLine({helperPath("plays_script"), "script.txt"}));
  argv.push_back(platform::joinCommandLine({targetPath("herdjudge")}));
  RunResult r = run(argv, inDir(relayed));

  EXPECT_EQ(r.exitCode, 0);
  std::string verdict = readFile(alone / "result.txt");
  EXPECT_NE(verdict, "");
  EXPECT_EQ(readFile(relayed / "result.txt"), verdict);
  // The transcript holds the script's lines, each answered by what the
  // grader said on its own, and then the end of whoever stopped first.
  std::vector<std::string> sent = lines(GetParam().lines), replies = lines(byItself.out);
  std::string expected;
  for (std::size_t i = 0; i < sent.size() && i <= replies.size(); ++i) {
    expected += "1: " + sent[i] + "\n";
    if (i < replies.size()) expected += "2: " + replies[i] + "\n";
  }
  expected += replies.size() == sent.size() ? "1 terminated\n" : "2 terminated\n";
  EXPECT_EQ(readFile(relayed / "logfile.log"), withLineEnds(expected));
}

INSTANTIATE_TEST_SUITE_P(Scripts, GraderUnderRelayTest,
                         testing::Values(Script{"Claim", "Q 1 X\nQ 2 X\nC 1\n"},
                                         Script{"MalformedLine", "Q 1 X\nhello\n"}),
                         [](const auto& info) { return info.param.name; });

// A run of the relay under the runner, with a limit.
struct EndCase {
  std::string name;
  std::vector<std::string> child1, child2;  // helper and arguments
  int limitMs;
  bool inTime;             // "N milliseconds"; else "Time limit"
  std::string transcript;  // "\n" for each entry's line end
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RelayEndTest : public testing::TestWithParam<EndCase> {};

// Once child 2 has ended and every line it wrote has reached child 1, the
// relay closes child 1's input while it waits for child 1's line: a child 1
// that reads its input to the end then ends in time, and the transcript
// ends as for any child 1 that ends. A line of child 2 still unread keeps
// the input open until child 1's turn, which here never comes.
TEST_P(RelayEndTest, ClosesChild1sInputOnceChild2HasEnded) {
  const EndCase& c = GetParam();
  auto commandLine = [](std::vector<std::string> words) {
    words[0] = helperPath(words[0]);
    return platform::joinCommandLine(words);
  };
  TempDir dir;
  std::vector<std::string> argv = targetCommand("runtimer");
  argv.push_back(platform::joinCommandLine({targetPath("relay"), commandLine(c.child1), commandLine(c.child2)}));
  argv.push_back(std::to_string(c.limitMs));
  RunResult r = run(argv, inDir(dir));
  ASSERT_FALSE(r.timedOut);
  if (c.inTime) {
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find(" milliseconds" + lineEnd()), std::string::npos) << r.out;
  } else {
    EXPECT_EQ(r.out, withLineEnds("Time limit\n"));
  }
  EXPECT_EQ(readFile(dir / "logfile.log"), withLineEnds(c.transcript));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RelayEndTest,
    testing::Values(
        // Child 2 answers once and ends, as the grader does after its last reply.
        EndCase{"ReadsInputToEndAfterTheLastReply", {"reads_input_to_end_after_reply"}, {"says_hello"},
                20000, true, "1: hello\n2: hello\n1 terminated\n"},
        // Child 2 wrote two lines before it ended: the second reaches child 1
        // on its turn, and only then does the input close.
        EndCase{"SecondLineOfAnEndedChildComesFirst", {"reads_input_to_end_after_reply", "2"},
                {"writes_two_lines"}, 20000, true, "1: hello\n2: one\n1: hello\n2: two\n1 terminated\n"},
        EndCase{"UnreadLineKeepsTheInputOpen", {"reads_input_to_end_after_reply"}, {"answers_with_two_lines"},
                3000, false, "1: hello\n2: one\n"},
        // Child 2 still runs: the input stays open.
        EndCase{"RunningChild2KeepsTheInputOpen", {"reads_input_to_end_after_reply"}, {"answers_world"},
                3000, false, "1: hello\n2: world\n"}),
    [](const auto& info) { return info.param.name; });

class PosixTimedRelayTest : public testing::TestWithParam<std::string> {};

// A contestant that computes forever under the relay: at the limit the
// runner ends the relay and both its children.
TEST_P(PosixTimedRelayTest, LoopingContestantLeavesNothingBehind) {
  std::string second = GetParam() == "herdjudge" ? targetPath("herdjudge") : helperPath(GetParam());
  if (!std::filesystem::exists(second)) GTEST_SKIP() << GetParam() << " is not built";
  TempDir dir;
  writeFile(dir / "guess.in", kHerd);
  using platform::joinCommandLine;
  std::string relayLine =
      joinCommandLine({targetPath("relay"), joinCommandLine({helperPath("loops_forever")}), second});
  std::vector<std::string> argv = targetCommand("runtimer");
  argv.push_back(relayLine);
  argv.push_back("1000");
  RunResult r = run(argv, inDir(dir));
  EXPECT_EQ(r.out, withLineEnds("Time limit\n"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(processesIn(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(SecondChild, PosixTimedRelayTest,
                         testing::Values("answers_world", "herdjudge"),
                         [](const auto& info) { return info.param; });

}  // namespace
