// Children that misbehave under the relay: each run ends as the relay's
// rules say, keeps every entry that the relay handled, and leaves no
// process, zombie or descriptor behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "e2e.h"
#include "relay.h"

using namespace testsupport;

namespace {

struct HostileCase {
  std::string name;
  std::string child1, child2;  // helper names, with arguments after a blank
  std::string transcript;      // "\n" for each entry's line end
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// The command line of a helper named alone, or followed by a blank and the
// name of a file in `dir` that it gets as its argument.
std::string helperLine(const std::string& helperAndFile, const TempDir& dir) {
  std::size_t blank = helperAndFile.find(' ');
  std::vector<std::string> words = {helperPath(helperAndFile.substr(0, blank))};
  if (blank != std::string::npos) words.push_back((dir / helperAndFile.substr(blank + 1)).string());
  return platform::joinCommandLine(words);
}

const std::vector<HostileCase> kCases = {
    // 8 MB without a line feed, then the end: no line, so no entry.
    {"FloodsWithoutLineFeed", "floods_without_line_feed", "answers_world", "1 terminated\n"},
    // Child 2 writes without end and never reads: it gets one line per turn.
    {"WritesOutOfTurnWithoutEnd", "plays_script three-turns", "writes_without_end",
     "1: one\n2: spam\n1: two\n2: spam\n1: three\n2: spam\n1 terminated\n"},
    // The reply to a child whose input is closed cannot be written.
    {"ClosesItsInputAtOnce", "closes_input_at_once", "answers_world",
     "1: closed\n2: world\n1 terminated\n"},
    {"ExitsInTheMiddleOfALine", "writes_unterminated_line", "answers_world", "1 terminated\n"},
    // Child 2 outlives child 1 and ignores SIGTERM; it must still go.
    {"IgnoresSigterm", "says_hello", "ignores_sigterm", "1: hello\n2: ignoring\n1 terminated\n"},
};

void writeTurns(const TempDir& dir) { writeFile(dir / "three-turns", "one\ntwo\nthree\n"); }

class HostileChildTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileChildTest, RelayEndsTheRunAndKeepsItsEntries) {
  TempDir dir;
  writeTurns(dir);
  std::vector<std::string> argv = targetCommand("relay");
  argv.push_back(helperLine(GetParam().child1, dir));
  argv.push_back(helperLine(GetParam().child2, dir));
  RunOptions options;
  options.workDir = dir.path();
  RunResult r = run(argv, options);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readFile(dir / "logfile.log"), withLineEnds(GetParam().transcript));
  EXPECT_EQ(processesIn(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Children, HostileChildTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

std::size_t openDescriptors() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// Processes whose parent is this one: a child not reaped shows up here as
// a zombie.
std::vector<std::string> ownChildren() {
  std::vector<std::string> found;
  std::string self = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, parent;
    // The name is in parentheses and holds no blank for our helpers.
    if (stat >> pid >> name >> state >> parent && parent == self) found.push_back(pid + " " + name);
  }
  return found;
}

// The relay's run as a function, over every hostile case in turn: what it
// opens it closes, and every child it starts is reaped.
TEST(PosixRelayRunTest, LeavesNoDescriptorOrZombieBehind) {
  TempDir dir;
  writeTurns(dir);
  std::string transcript = (dir / "logfile.log").string();
  // The first run may open what the process keeps for its whole life (the
  // thread's scratch pipe through which the relay looks into its pipes).
  ASSERT_EQ(relay::runRelay(helperLine("says_hello", dir), helperLine("answers_world", dir), transcript).end,
            relay::RunOutcome::End::Relayed);
  std::size_t before = openDescriptors();
  for (const HostileCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(relay::runRelay(helperLine(c.child1, dir), helperLine(c.child2, dir), transcript).end,
              relay::RunOutcome::End::Relayed);
    EXPECT_EQ(readFile(transcript), withLineEnds(c.transcript));
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(ownChildren(), std::vector<std::string>{});
  }
}

}  // namespace
