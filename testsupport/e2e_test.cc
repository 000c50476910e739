/*
 * Checks run itself: input reaching stdin, both outputs and the exit status, the working folder,
 * and the kill at the deadline.
 */
#include "e2e.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(RunTest, PassesInputAndCollectsBothStreamsAndStatus) {
  RunResult r = run({"sh", "-c", "cat; echo oops >&2; exit 3"}, {.workDir = {}, .input = "abc\n", .timeoutMs = 30000});
  EXPECT_EQ(r.out, "abc\n");
  EXPECT_EQ(r.err, "oops\n");
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_FALSE(r.timedOut);
}

TEST(RunTest, RunsInTheGivenDirectoryAndKillsAtTheDeadline) {
  TempDir dir;
  RunResult r = run({"sh", "-c", "pwd; exec sleep 30"}, {.workDir = dir.path(), .input = "", .timeoutMs = 300});
  EXPECT_EQ(r.out, std::filesystem::canonical(dir.path()).string() + "\n");
  EXPECT_TRUE(r.timedOut);
  // Signal 9 is the SIGKILL that run sends once 300 ms have passed.
  EXPECT_EQ(r.signal, 9);
}
