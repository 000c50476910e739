// End-to-end scenarios: the runner times helper programs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "e2e.h"
#include "command_line.h"
#include "process.h"

using namespace testsupport;

namespace {

std::string helper(const std::string& name, const std::string& args = "") {
  return "\"" + helperPath(name) + "\"" + (args.empty() ? "" : " " + args);
}

RunResult runTimer(const std::vector<std::string>& args, const TempDir* dir = nullptr) {
  std::vector<std::string> argv = targetCommand("runtimer");
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions options;
  if (dir) options.workDir = dir->path();
  return run(argv, options);
}

// Whether `out` is a number without sign or leading zero followed by
// `rest`, and nothing else.
bool isNumberThen(const std::string& out, const std::string& rest) {
  std::size_t digits = 0;
  while (digits < out.size() && out[digits] >= '0' && out[digits] <= '9') ++digits;
  if (digits == 0 || (out[0] == '0' && digits > 1)) return false;
  return out.substr(digits) == rest;
}

// "N milliseconds" with the target's line end, and nothing else.
bool isTimeReport(const std::string& out) {
  return isNumberThen(out, " milliseconds" + lineEnd());
}

TEST(RuntimerTest, RefusalsComeBeforeAnythingStarts) {
  TempDir dir;
  writeFile(dir / "plain", "not a program\n");
  std::string marker = (dir / "ran").string();
  struct Refusal {
    std::vector<std::string> args;
    std::string out;
  };
  const std::string cannotStart = "Error creating process\n";
  for (const Refusal& c : std::vector<Refusal>{
           {{}, "Not enough parameters\n"},
           {{helper("creates_file", "\"" + marker + "\"")}, "Not enough parameters\n"},
           {{helper("creates_file", "\"" + marker + "\""), "abc"}, "Error getting time\n"},
           {{helper("no_such_program"), "abc"}, "Error getting time\n"},
           {{helper("creates_file", "\"" + marker + "\""), ""}, "Error getting time\n"},
           {{helper("creates_file", "\"" + marker + "\""), "   "}, "Error getting time\n"},
           {{helper("creates_file", "\"" + marker + "\""), "+"}, "Error getting time\n"},
           {{helper("no_such_program"), "1000"}, cannotStart},
           {{"\"" + (dir / "plain").string() + "\"", "1000"}, cannotStart}}) {
    RunResult r = runTimer(c.args);
    EXPECT_EQ(r.out, withLineEnds(c.out)) << c.out;
    if (c.out == cannotStart) {
      // The cause, in the system's words, on one line of standard error.
      EXPECT_EQ(r.err.rfind("runtimer: cannot start ", 0), 0u) << r.err;
      EXPECT_EQ(r.err.find(lineEnd()), r.err.size() - lineEnd().size()) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
}

TEST(RuntimerTest, ChildThatEndsInTimeIsTimedWhateverItsEnd) {
  for (const char* child : {"exits_at_once", "exits_with_code", "crashes"}) {
    RunResult r = runTimer({helper(child), "60000"});
    EXPECT_TRUE(isTimeReport(r.out)) << child << ": " << r.out;
    EXPECT_EQ(r.exitCode, 0) << child;
  }
}

TEST(RuntimerTest, LimitArgumentsThatReadAsNumbers) {
  // -1 waits without limit; the others are far beyond what the child needs.
  for (const char* limit : {" 60000", "+60000", "60000ms", "-1", "4294967295999"}) {
    RunResult r = runTimer({helper("exits_at_once"), limit, "ignored"});
    EXPECT_TRUE(isTimeReport(r.out)) << '"' << limit << "\": " << r.out;
    EXPECT_EQ(r.exitCode, 0);
  }
}

TEST(RuntimerTest, ChildPastTheLimitGivesTimeLimit) {
  for (const char* limit : {"0", "200"}) {
    RunResult r = runTimer({helper("sleeps_long"), limit});
    EXPECT_EQ(r.out, withLineEnds("Time limit\n")) << limit;
    EXPECT_EQ(r.exitCode, 1);
  }
}

TEST(RuntimerTest, TimeLimitEndsAGrandchildToo) {
  // The grandchild holds the runner's standard output open for as long as it
  // lives, so a grandchild left running would keep the run from ending
  // before its deadline. The limit leaves it ample time to start.
  TempDir dir;
  RunResult r = runTimer({helper("starts_grandchild"), "5000"}, &dir);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.out, withLineEnds("Time limit\n"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "grandchild.started"));
}

TEST(RuntimerTest, ChildSharesTheStandardStreams) {
  TempDir dir;
  RunResult r = runTimer({helper("writes_to_stderr"), "60000"}, &dir);
  EXPECT_EQ(r.err, withLineEnds("on stderr\n"));
  EXPECT_TRUE(isTimeReport(r.out)) << r.out;
}

// ---- Scenarios that need POSIX helpers or POSIX process inspection ----

TEST(WindowsRuntimerTest, EndedByForceTakesItsChildAndGrandchildAlong) {
  if (lineEnd() != "\r\n") GTEST_SKIP() << "only for the Windows programs";
  TempDir dir;
  std::vector<std::string> argv = helperCommand("force_ends_after_grandchild_starts");
  argv.insert(argv.end(), {targetPath("runtimer"), helper("starts_grandchild"), "60000"});
  RunOptions options;
  options.workDir = dir.path();
  RunResult r = run(argv, options);
  EXPECT_EQ(r.out, withLineEnds("grandchild ended\n")) << r.err;
  EXPECT_FALSE(r.timedOut);
}

TEST(PosixRuntimerTest, ChildSeesOnlyItsThreeStandardDescriptors) {
  RunResult r = runTimer({helper("lists_descriptors"), "60000"});
  ASSERT_EQ(r.out.substr(0, 6), "0 1 2\n") << r.out;
  EXPECT_TRUE(isTimeReport(r.out.substr(6))) << r.out;
}

TEST(PosixRuntimerTest, TimeLimitEndsTheWholeTree) {
  // The limit leaves the grandchild ample time to start; the check that it
  // did keeps the test from passing without one.
  for (const char* args : {"", "session"}) {
    TempDir dir;
    RunResult r = runTimer({helper("starts_grandchild", args), "1500"}, &dir);
    EXPECT_EQ(r.out, "Time limit\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "grandchild.started")) << args;
    EXPECT_EQ(processesIn(dir.path()), std::vector<std::string>{}) << args;
  }
}

TEST(PosixRuntimerTest, EndsWhatTheChildLeftRunningAfterAnEndInTime) {
  // The grandchild has left for a session of its own and holds the runner's
  // standard output open: left running, it would keep the run from ending.
  TempDir dir;
  RunResult r = runTimer({helper("starts_grandchild", "session exits"), "60000"}, &dir);
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(isTimeReport(r.out)) << r.out;
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "grandchild.started"));
  EXPECT_EQ(processesIn(dir.path()), std::vector<std::string>{});
}

// Waits, up to a generous bound, until `count` processes run in `dir`.
bool waitForProcesses(const TempDir& dir, std::size_t count) {
  for (int i = 0; i < 3000 && processesIn(dir.path()).size() < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return processesIn(dir.path()).size() >= count;
}

TEST(PosixRuntimerTest, KilledRunnerTakesItsChildrenAlong) {
  // The runner, a relay and the relay's two children, all in one folder.
  TempDir dir;
  std::vector<std::string> argv = targetCommand("runtimer");
  argv.push_back(platform::joinCommandLine({targetPath("relay"), helper("sleeps_long"), helper("sleeps_long")}));
  argv.push_back("-1");
  platform::StartRequest request;
  request.arguments = argv;
  request.folder = dir.path().string();
  request.output = platform::Stream::none();
  platform::Process runner;
  platform::Failure failure;
  ASSERT_TRUE(platform::start(request, runner, failure)) << failure.message;
  ASSERT_TRUE(waitForProcesses(dir, 4)) << processesIn(dir.path()).size();
  platform::terminate(runner, 1);  // SIGKILL: the runner cannot clean up
  for (int i = 0; i < 3000 && !processesIn(dir.path()).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(processesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace

