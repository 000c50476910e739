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
