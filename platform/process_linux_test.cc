// The Linux process layer, beyond what the programs' scenarios show.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "e2e.h"
#include "process.h"
#include "process_posix.h"

using namespace testsupport;

namespace {

// Wraps the helper's path in quotes so that a path with spaces stays one word when the command
// line is split, and appends `args` after one space only when there are any: helper("x") gives
// "\"<path of x>\"", and helper("x", "a b") gives "\"<path of x>\" a b".
std::string helper(const std::string& name, const std::string& args = "") {
  return "\"" + helperPath(name) + "\"" + (args.empty() ? "" : " " + args);
}

// Signal 0 sends nothing and only checks that the pid exists. A zombie still exists, so this is
// true only once the child has been reaped and ESRCH comes back.
bool isGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// A request given as one whole command line, with every other field left at its default;
// `suspended` asks for the child to be held before any of its code runs.
platform::StartRequest lineRequest(const std::string& commandLine, bool suspended = false) {
  platform::StartRequest request;
  request.commandLine = commandLine;
  request.suspended = suspended;
  return request;
}

// The failure text is dropped: callers here compare only the WaitResult.
platform::WaitResult waitFor(const platform::Process& child, std::uint32_t ms) {
  platform::Failure failure;
  return platform::waitForExit(child, ms, failure);
}

// What a look into a pipe finds, in each state of the pipe; the bytes that
// it copies stay in the pipe for a read.
TEST(PipeLookTest, TellsBytesNothingAndTheEndApart) {
  using platform::PipeLook;
  platform::Handle readEnd, writeEnd;
  ASSERT_TRUE(platform::makePipe(readEnd, writeEnd));
  char buffer[8];
  // Starts at 99 so that the next check shows a look that finds nothing sets the count to 0 rather
  // than leaving it alone.
  std::size_t copied = 99;
  EXPECT_EQ(platform::peekPipe(readEnd, buffer, sizeof buffer, copied), PipeLook::Nothing);
  EXPECT_EQ(copied, 0u);
  ASSERT_TRUE(platform::writeBytes(writeEnd, "ab\n", 3));
  // Both kinds of look see the same "ab\n" in turn, because neither takes the bytes out of the
  // pipe.
  for (auto look : {platform::peekPipe, platform::peekPipeWaiting}) {
    EXPECT_EQ(look(readEnd, buffer, sizeof buffer, copied), PipeLook::Bytes);
    EXPECT_EQ(std::string(buffer, copied), "ab\n");
  }
  // The writer gone, what it left is still there to see, then the end.
  platform::closeHandle(writeEnd);
  // A buffer size of 2 limits the copy to the first two of the three bytes left behind by the
  // closed writer.
  EXPECT_EQ(platform::peekPipe(readEnd, buffer, 2, copied), PipeLook::Bytes);
  EXPECT_EQ(std::string(buffer, copied), "ab");
  // This read takes all three bytes out. With the pipe empty and no writer, both looks then report
  // End, and the waiting one returns at once instead of blocking.
  std::size_t read = 0;
  ASSERT_TRUE(platform::readBytes(readEnd, buffer, sizeof buffer, read));
  EXPECT_EQ(std::string(buffer, read), "ab\n");
  EXPECT_EQ(platform::peekPipe(readEnd, buffer, sizeof buffer, copied), PipeLook::End);
  EXPECT_EQ(platform::peekPipeWaiting(readEnd, buffer, sizeof buffer, copied), PipeLook::End);
  platform::closeHandle(readEnd);

  // No look into a file.
  TempDir dir;
  writeFile(dir / "file", "data\n");
  std::FILE* file = std::fopen((dir / "file").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // The descriptor of a regular file is refused rather than treated as an empty pipe.
  EXPECT_EQ(platform::peekPipe(fileno(file), buffer, sizeof buffer, copied), PipeLook::Refused);
  std::fclose(file);
}

// The waiting look returns once bytes come, or once the last writer goes.
TEST(PipeLookTest, WaitingLookWaitsForBytesOrTheEnd) {
  // With `writes`, one byte comes after 50 ms and the look returns Bytes. Without it, the write
  // end is closed instead and the look returns End.
  for (bool writes : {true, false}) {
    platform::Handle readEnd, writeEnd;
    ASSERT_TRUE(platform::makePipe(readEnd, writeEnd));
    std::thread writer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (writes) EXPECT_TRUE(platform::writeBytes(writeEnd, "x", 1));
      else platform::closeHandle(writeEnd);
    });
    char buffer[4];
    std::size_t copied = 0;
    EXPECT_EQ(platform::peekPipeWaiting(readEnd, buffer, sizeof buffer, copied),
              writes ? platform::PipeLook::Bytes : platform::PipeLook::End);
    writer.join();
    // The write end is closed here only when the thread did not close it, so each end is closed
    // exactly once.
    if (writes) platform::closeHandle(writeEnd);
    platform::closeHandle(readEnd);
  }
}

// Each line names nothing runnable: an empty line, only spaces, a missing helper, a plain file, or
// an executable text file. Every one must fail in both the running and the suspended start, be
// flagged as the program's fault, and carry a message.
TEST(StartTest, ProgramsThatCannotRunAreTheirNamersFault) {
  TempDir dir;
  writeFile(dir / "plain", "not a program\n");
  // A file that is executable but no program: never handed to a shell.
  writeFile(dir / "script", "touch ran\n");
  // owner_all makes the script executable. If anything handed it to a shell, "touch ran" would
  // create "ran" in the request's folder, dir, which the last check rules out.
  std::filesystem::permissions(dir / "script", std::filesystem::perms::owner_all);
  for (const std::string& line :
       {std::string(""), std::string("   "), helper("no_such_program"),
        "\"" + (dir / "plain").string() + "\"", "\"" + (dir / "script").string() + "\""}) {
    for (bool suspended : {false, true}) {
      platform::Process child;
      platform::Failure failure;
      platform::StartRequest request = lineRequest(line, suspended);
      request.folder = dir.path().string();
      EXPECT_FALSE(platform::start(request, child, failure)) << line;
      EXPECT_TRUE(failure.programCannotRun) << line << ": " << failure.message;
      EXPECT_FALSE(failure.message.empty());
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
}

// `cat` copies standard input to output, and `pwd >&2` writes the working folder to error.
// Together they show that the input, both output files and the folder all reached the child.
TEST(StartTest, FolderAndFileStreams) {
  TempDir dir;
  writeFile(dir / "in.txt", "from a file\n");
  platform::StartRequest request;
  request.arguments = {"sh", "-c", "cat; pwd >&2"};
  request.folder = dir.path().string();
  request.input = platform::Stream::file((dir / "in.txt").string());
  request.output = platform::Stream::file((dir / "out.txt").string());
  request.error = platform::Stream::file((dir / "err.txt").string());
  platform::Process child;
  platform::Failure failure;
  ASSERT_TRUE(platform::start(request, child, failure)) << failure.message;
  EXPECT_EQ(waitFor(child, platform::kWaitForever), platform::WaitResult::Ended);
  EXPECT_EQ(platform::exitCode(child), 0);
  platform::release(child);
  EXPECT_EQ(readFile(dir / "out.txt"), "from a file\n");
  // The expected folder is the resolved form of dir, since the path the test holds may go through
  // links.
  EXPECT_EQ(readFile(dir / "err.txt"), std::filesystem::canonical(dir.path()).string() + "\n");

  // No input at all reads as an end of data.
  request.input = platform::Stream::none();
  ASSERT_TRUE(platform::start(request, child, failure)) << failure.message;
  EXPECT_EQ(waitFor(child, platform::kWaitForever), platform::WaitResult::Ended);
  platform::release(child);
  EXPECT_EQ(readFile(dir / "out.txt"), "");
}

// A missing working folder, or an output file in a missing folder, must not be blamed on the
// program. The message must carry the system's text for ENOENT.
TEST(StartTest, FailuresOfTheMachineryAreNotTheProgramsFault) {
  TempDir dir;
  struct Case {
    const char* name;
    platform::StartRequest request;
  };
  platform::StartRequest noFolder = lineRequest(helper("exits_at_once"));
  noFolder.folder = (dir / "missing").string();
  platform::StartRequest noFile = lineRequest(helper("exits_at_once"));
  noFile.output = platform::Stream::file((dir / "missing" / "out").string());
  for (const Case& c : {Case{"folder", noFolder}, Case{"file", noFile}}) {
    platform::Process child;
    platform::Failure failure;
    EXPECT_FALSE(platform::start(c.request, child, failure)) << c.name;
    EXPECT_FALSE(failure.programCannotRun) << c.name;
    EXPECT_NE(failure.message.find("No such file or directory"), std::string::npos) << failure.message;
  }
}

TEST(InjectedFailureTest, EachStepReportsTheSystemsMessage) {
  platform::Process child;
  platform::Failure failure;
  // The injected error replaces the system's own result for the next call of that step only.
  platform::injectFailure(platform::Step::Start, ENOSYS);
  EXPECT_FALSE(platform::start(lineRequest(helper("exits_at_once")), child, failure));
  EXPECT_FALSE(failure.programCannotRun);
  EXPECT_NE(failure.message.find("Function not implemented"), std::string::npos) << failure.message;

  // Started suspended, so the long sleeper does nothing while resume and wait are made to fail.
  ASSERT_TRUE(platform::start(lineRequest(helper("sleeps_long"), true), child, failure));
  pid_t pid = static_cast<pid_t>(child.process);
  platform::injectFailure(platform::Step::Resume, ESRCH);
  EXPECT_FALSE(platform::resume(child, failure));
  EXPECT_NE(failure.message.find("No such process"), std::string::npos) << failure.message;
  platform::injectFailure(platform::Step::Wait, EBADF);
  EXPECT_EQ(platform::waitForExit(child, 0, failure), platform::WaitResult::Failed);
  EXPECT_NE(failure.message.find("Bad file descriptor"), std::string::npos) << failure.message;
  // The child is still held, since its resume failed, yet terminate kills and reaps it; the pid
  // saved above is gone afterwards.
  platform::terminate(child, 1);
  EXPECT_TRUE(isGone(pid));
}

// A fork refused for want of processes or memory is tried again: the
// child of the next attempt runs.
TEST(InjectedFailureTest, MomentaryShortageIsTriedAgain) {
  // EAGAIN and ENOMEM are each injected once at Start. The start must still succeed, and its child
  // must run to its end.
  for (int error : {EAGAIN, ENOMEM}) {
    platform::Process child;
    platform::Failure failure;
    platform::injectFailure(platform::Step::Start, error);
    ASSERT_TRUE(platform::start(lineRequest(helper("exits_at_once")), child, failure)) << failure.message;
    EXPECT_EQ(platform::waitForExit(child, platform::kWaitForever, failure), platform::WaitResult::Ended);
    platform::release(child);
  }
}

TEST(WaitTest, TimesOutThenTerminateReaps) {
  platform::Process child;
  platform::Failure failure;
  ASSERT_TRUE(platform::start(lineRequest(helper("sleeps_long")), child, failure));
  // Saved before terminate, which resets child.process to kNoHandle.
  pid_t pid = static_cast<pid_t>(child.process);
  // Both a zero wait and a 20 ms wait time out while the sleeper runs, and no exit code exists
  // yet.
  EXPECT_EQ(waitFor(child, 0), platform::WaitResult::TimedOut);
  EXPECT_EQ(waitFor(child, 20), platform::WaitResult::TimedOut);
  EXPECT_EQ(platform::exitCode(child), std::nullopt);
  platform::terminate(child, 1);
  EXPECT_EQ(child.process, platform::kNoHandle);
  EXPECT_TRUE(isGone(pid));  // killed and reaped: not even a zombie
}

TEST(WaitTest, SeesAnEndedChildAndItsCodeAndReleaseReapsIt) {
  platform::Process child;
  platform::Failure failure;
  ASSERT_TRUE(platform::start(lineRequest(helper("exits_with_code")), child, failure));
  pid_t pid = static_cast<pid_t>(child.process);
  EXPECT_EQ(waitFor(child, platform::kWaitForever), platform::WaitResult::Ended);
  // A second wait with no time left still sees the end. The child stays a zombie until release,
  // and the exit code, 3, can still be read.
  EXPECT_EQ(waitFor(child, 0), platform::WaitResult::Ended);  // the wait does not reap
  EXPECT_EQ(platform::exitCode(child), 3);
  platform::release(child);
  EXPECT_TRUE(isGone(pid));
}

// The bystander is a child of the test process too, but it was started before and without
// trackTree. It must survive the tree's end and still be running afterwards.
TEST(TreeTest, EndsOnlyTheChildsOwnTree) {
  // Started first and not tracked, a sleeper of the caller's own is not part
  // of the tracked child's tree.
  platform::Process bystander, child;
  platform::Failure failure;
  ASSERT_TRUE(platform::start(lineRequest(helper("sleeps_long")), bystander, failure));
  TempDir dir;
  platform::StartRequest request = lineRequest(helper("starts_grandchild", "session"));
  request.folder = dir.path().string();
  request.trackTree = true;
  ASSERT_TRUE(platform::start(request, child, failure)) << failure.message;
  // Polls in 10 ms steps until the helper's grandchild has marked its start in dir, asserting each
  // time that the tracked child has not ended meanwhile.
  while (!std::filesystem::exists(dir / "grandchild.started")) {
    ASSERT_EQ(waitFor(child, 10), platform::WaitResult::TimedOut);
  }
  EXPECT_TRUE(platform::terminateTree(child, 1, failure)) << failure.message;
  // After terminateTree, processesIn finds no process left for dir.
  EXPECT_EQ(processesIn(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(waitFor(bystander, 0), platform::WaitResult::TimedOut);
  platform::terminate(bystander, 1);
}

// Both ways of a suspended start: none of the child's code runs before it
// is resumed.
class SuspendedStartTest : public testing::TestWithParam<bool> {
 protected:
  // The parameter chooses the gated way for every suspended start of the test. TearDown sets it
  // back to false so that later tests get the default way.
  void SetUp() override { platform::preferGatedStarts(GetParam()); }
  void TearDown() override { platform::preferGatedStarts(false); }
};

TEST_P(SuspendedStartTest, RunsNothingUntilResumed) {
  TempDir dir;
  std::string marker = (dir / "ran").string();
  platform::Process child;
  platform::Failure failure;
  // The helper creates the marker file once it runs. A 50 ms wait that times out with no marker
  // shows that nothing ran before resume.
  ASSERT_TRUE(platform::start(lineRequest(helper("creates_file", "\"" + marker + "\""), true), child, failure))
      << failure.message;
  EXPECT_EQ(waitFor(child, 50), platform::WaitResult::TimedOut);
  EXPECT_FALSE(std::filesystem::exists(marker));
  ASSERT_TRUE(platform::resume(child, failure)) << failure.message;
  EXPECT_EQ(waitFor(child, platform::kWaitForever), platform::WaitResult::Ended);
  EXPECT_TRUE(std::filesystem::exists(marker));
  platform::release(child);
}

// A child killed while still held is reaped as well: its pid no longer exists.
TEST_P(SuspendedStartTest, TerminatedWithoutResumeLeavesNothing) {
  platform::Process child;
  platform::Failure failure;
  ASSERT_TRUE(platform::start(lineRequest(helper("sleeps_long"), true), child, failure));
  pid_t pid = static_cast<pid_t>(child.process);
  platform::terminate(child, 1);
  EXPECT_TRUE(isGone(pid));
}

// Turns the bool parameter into the test names: true is "Gated", false is "Traced".
INSTANTIATE_TEST_SUITE_P(Ways, SuspendedStartTest, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Gated" : "Traced"); });

}  // namespace
