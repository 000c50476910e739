// The POSIX process layer, beyond what the programs' scenarios show.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>

#include "e2e.h"
#include "process.h"
#include "process_posix.h"

using namespace testsupport;

namespace {

// Quotes the helper's path so it survives splitting, adding `args` after a space only when given.
std::string helper(const std::string& name, const std::string& args = "") {
  return "\"" + helperPath(name) + "\"" + (args.empty() ? "" : " " + args);
}

// Takes a copy of the Process, since terminate and release reset the original to kNoHandle. kill
// with signal 0 succeeds on a zombie, so this holds only once the child is reaped.
bool isGone(const platform::Process& child) {
  return kill(static_cast<pid_t>(child.process), 0) != 0 && errno == ESRCH;
}

// A bare name is searched along PATH. A name containing a slash is checked as it stands and must
// be a regular, executable file, so a plain file and a directory both give "", and a helper's path
// comes back unchanged.
TEST(FindProgramTest, LooksAlongPathAndChecksTheFile) {
  EXPECT_EQ(platform::findProgram("sh").empty(), false);
  EXPECT_EQ(platform::findProgram("no-such-program-anywhere"), "");
  TempDir dir;
  writeFile(dir / "plain", "not a program\n");
  EXPECT_EQ(platform::findProgram((dir / "plain").string()), "");  // not executable
  EXPECT_EQ(platform::findProgram(dir.path().string()), "");       // a directory
  EXPECT_EQ(platform::findProgram(helperPath("exits_at_once")), helperPath("exits_at_once"));
}

// All three starts refuse each line before anything runs. The suspended starts look the program up
// before forking, so no child is left waiting on a gate.
TEST(StartProcessTest, FailsAtOnceForWhatCannotRun) {
  TempDir dir;
  writeFile(dir / "plain", "not a program\n");
  for (const std::string& line : {std::string(""), std::string("   "), helper("no_such_program"),
                                  "\"" + (dir / "plain").string() + "\""}) {
    platform::Process child;
    EXPECT_FALSE(platform::startProcess(line, {}, child)) << line;
    EXPECT_FALSE(platform::startSuspended(line, child)) << line;
    EXPECT_FALSE(platform::startSuspendedGated(line, child)) << line;
  }
}

TEST(WaitTest, TimesOutThenTerminateReaps) {
  platform::Process child;
  ASSERT_TRUE(platform::startProcess(helper("sleeps_long"), {}, child));
  platform::Process copy = child;
  EXPECT_FALSE(platform::waitForExit(child, 0));
  EXPECT_FALSE(platform::waitForExit(child, 20));
  platform::terminate(child, 1);
  EXPECT_EQ(child.process, platform::kNoHandle);
  EXPECT_TRUE(isGone(copy));  // killed and reaped: not even a zombie
}

TEST(WaitTest, SeesAnEndedChildAndReleaseReapsIt) {
  platform::Process child;
  ASSERT_TRUE(platform::startProcess(helper("exits_with_code"), {}, child));
  platform::Process copy = child;
  EXPECT_TRUE(platform::waitForExit(child, platform::kWaitForever));
  // waitForExit only polls a process descriptor or uses waitid with WNOWAIT, so the child stays a
  // zombie and can be seen as ended again until release reaps it.
  EXPECT_TRUE(platform::waitForExit(child, 0));  // the wait does not reap
  platform::release(child);
  EXPECT_TRUE(isGone(copy));
}

// Both ways of a suspended start: none of the child's code runs before it
// is resumed.
struct SuspendedStart {
  const char* name;
  bool (*start)(const std::string&, platform::Process&);
};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const SuspendedStart& way, std::ostream* os) { *os << way.name; }

class SuspendedStartTest : public testing::TestWithParam<SuspendedStart> {};

TEST_P(SuspendedStartTest, RunsNothingUntilResumed) {
  TempDir dir;
  std::string marker = (dir / "ran").string();
  platform::Process child;
  ASSERT_TRUE(GetParam().start(helper("creates_file", "\"" + marker + "\""), child));
  EXPECT_FALSE(platform::waitForExit(child, 50));
  EXPECT_FALSE(std::filesystem::exists(marker));
  // Writes the gate byte for a gated child or detaches a traced one; either way the program then
  // runs.
  ASSERT_TRUE(platform::resume(child));
  EXPECT_TRUE(platform::waitForExit(child, platform::kWaitForever));
  EXPECT_TRUE(std::filesystem::exists(marker));
  platform::release(child);
}

TEST_P(SuspendedStartTest, TerminatedWithoutResumeLeavesNothing) {
  platform::Process child;
  ASSERT_TRUE(GetParam().start(helper("sleeps_long"), child));
  platform::Process copy = child;
  platform::terminate(child, 1);
  EXPECT_TRUE(isGone(copy));
}

// Runs each test once with the tracing start and once with the gate start, naming each test after
// its way.
INSTANTIATE_TEST_SUITE_P(Ways, SuspendedStartTest,
                         testing::Values(SuspendedStart{"Traced", &platform::startSuspended},
                                         SuspendedStart{"Gated", &platform::startSuspendedGated}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
