// End-to-end scenarios: the relay runs helper programs, and its transcript,
// console output and exit status are checked byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"

using namespace testsupport;

namespace {

// A helper's command line, quoted in case its path holds blanks.
std::string helper(const std::string& name, const std::string& args = "") {
  return "\"" + helperPath(name) + "\"" + (args.empty() ? "" : " " + args);
}

RunOptions inDir(const TempDir& dir) {
  RunOptions options;
  options.workDir = dir.path();
  return options;
}

RunResult runRelay(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = targetCommand("relay");
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, inDir(dir));
}

std::string transcript(const TempDir& dir) { return readFile(dir / "logfile.log"); }

struct Scenario {
  std::string name;
  std::string child1;
  std::string child2;
  std::string transcript;  // with "\n" for the target's line end
};

void PrintTo(const Scenario& c, std::ostream* os) { *os << c.name; }


class RelayScenarioTest : public testing::TestWithParam<Scenario> {};

TEST_P(RelayScenarioTest, WritesTheTranscript) {
  TempDir dir;
  RunResult r = runRelay(dir, {GetParam().child1, GetParam().child2});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(transcript(dir), withLineEnds(GetParam().transcript));
}

INSTANTIATE_TEST_SUITE_P(
    Portable, RelayScenarioTest,
    testing::Values(
        Scenario{"HelloWorld", helper("says_hello"), helper("answers_world"),
                 "1: hello\n2: world\n1 terminated\n"},
        Scenario{"FirstEndsAtOnce", helper("exits_at_once"), helper("answers_world"),
                 "1 terminated\n"},
        Scenario{"SecondEndedBeforeTheLine", helper("says_hello"), helper("exits_at_once"),
                 "1: hello\n2 terminated\n"},
        // The second child shows each CR it received as <CR>: none arrive.
        Scenario{"CrBytesAndEmptyLines", helper("writes_cr_and_empty_lines"),
                 helper("echoes_escaped"),
                 "1: first\n2: first\n1: middle\n2: middle\n1: \n2: \n1: \n2: \n"
                 "1 terminated\n"},
        Scenario{"TwoLinesAtOnceGoOnePerTurn", helper("writes_two_lines"),
                 helper("echoes_escaped"), "1: one\n2: one\n1: two\n2: two\n1 terminated\n"},
        Scenario{"StandardErrorIsRelayed", helper("writes_to_stderr"), helper("echoes_escaped"),
                 "1: on stderr\n2: on stderr\n1 terminated\n"},
        Scenario{"UnterminatedLastLineIsDropped", helper("writes_unterminated_line"),
                 helper("echoes_escaped"), "1 terminated\n"},
        Scenario{"NulByteIsKept", helper("writes_nul_line"), helper("echoes_escaped"),
                 std::string("1: a\0b\n2: a<NUL>b\n1 terminated\n", 31)},
        Scenario{"SecondChildsTurn", helper("says_hello"), helper("writes_two_lines"),
                 "1: hello\n2: one\n1 terminated\n"}),
    [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

TEST(RelayTest, ArgumentsAfterTheSecondAreIgnored) {
  TempDir dir;
  RunResult r = runRelay(dir, {helper("says_hello"), helper("answers_world"), "extra"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(transcript(dir), withLineEnds("1: hello\n2: world\n1 terminated\n"));
}

TEST(RelayTest, RefusesTooFewArgumentsAndTouchesNothing) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{helper("says_hello")}}) {
    TempDir dir;
    RunResult r = runRelay(dir, args);
    EXPECT_EQ(r.out, withLineEnds("no args\n"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "logfile.log"));
  }
}

TEST(RelayTest, MissingProgramGivesCreateProcessErrorAndAnEmptyTranscript) {
  std::string missing = helper("no_such_program");
  for (const auto& [child1, child2] :
       {std::pair{missing, helper("answers_world")}, std::pair{helper("exits_at_once"), missing}}) {
    TempDir dir;
    writeFile(dir / "logfile.log", "an earlier transcript\n");
    RunResult r = runRelay(dir, {child1, child2});
    EXPECT_EQ(r.out, withLineEnds("CreateProcess error\n"));
    EXPECT_EQ(r.err.rfind("relay: cannot start ", 0), 0u) << r.err;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(transcript(dir), "");
  }
}

TEST(RelayTest, RunsOnWithoutATranscriptThatCannotBeOpened) {
  TempDir dir;
  std::filesystem::create_directory(dir / "logfile.log");
  RunResult r = runRelay(dir, {helper("says_hello"), helper("answers_world")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "logfile.log"));
}

TEST(WindowsRelayTest, ProgramsNamedByDrivePaths) {
  // Judges on Windows name programs by drive paths with backslashes. Under
  // wine the drive Z: is the root of the Unix file tree.
  if (lineEnd() != "\r\n") GTEST_SKIP() << "only for the Windows programs";
  auto windowsForm = [](const std::string& name) {
    std::string path = "Z:" + helperPath(name);
    for (char& c : path) if (c == '/') c = '\\';
    return "\"" + path + "\"";
  };
  TempDir dir;
  RunResult r = runRelay(dir, {windowsForm("says_hello"), windowsForm("answers_world")});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(transcript(dir), withLineEnds("1: hello\n2: world\n1 terminated\n"));
}

TEST(WindowsRelayTest, WritesOfZeroBytesAreNoEndOfData) {
  // A child's write of zero bytes reaches a reader on Windows as a read of
  // zero bytes, while the child goes on.
  if (lineEnd() != "\r\n") GTEST_SKIP() << "only for the Windows programs";
  TempDir dir;
  RunResult r = runRelay(dir, {helper("makes_empty_writes"), helper("echoes_escaped")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(transcript(dir), withLineEnds("1: hello\n2: hello\n1: bye\n2: bye\n1 terminated\n"));
  // Wine drops such writes on the relay's pipes, but not on a message-mode
  // pipe; there the relay's pipe channel meets them under wine too.
  RunResult channel = run(helperCommand("reads_lines_across_empty_messages"));
  EXPECT_EQ(channel.out, withLineEnds("line: hi\nend\n"));
}

TEST(WindowsRelayTest, EndedByForceTakesItsChildrenAndTheirsAlong) {
  if (lineEnd() != "\r\n") GTEST_SKIP() << "only for the Windows programs";
  TempDir dir;
  std::vector<std::string> argv = helperCommand("force_ends_after_grandchild_starts");
  argv.insert(argv.end(), {targetPath("relay"), helper("starts_grandchild"), helper("answers_world")});
  RunResult r = run(argv, inDir(dir));
  EXPECT_EQ(r.out, withLineEnds("grandchild ended\n")) << r.err;
}

// ---- Scenarios that need POSIX helpers or POSIX process inspection ----

TEST(PosixRelayTest, ChildSeesOnlyItsThreeStandardDescriptors) {
  TempDir dir;
  RunResult r = runRelay(dir, {helper("lists_descriptors"), helper("echoes_escaped")});
  EXPECT_EQ(transcript(dir), withLineEnds("1: 0 1 2\n2: 0 1 2\n1 terminated\n"));
}

TEST(PosixRelayTest, EndsAChildThatStillWaits) {
  TempDir dir;
  RunResult r = runRelay(dir, {helper("says_hello"), helper("answers_world")});
  ASSERT_EQ(r.exitCode, 0);
  // The relay reaps what it ends, so nothing is left once it has returned.
  EXPECT_EQ(processesIn(dir.path()), std::vector<std::string>{});
}

TEST(PosixRelayTest, PipeThatCannotBeMadeIsAFailureOfTheRelay) {
  TempDir dir;
  // Room for only a few descriptors: the second pipe cannot be made.
  std::string command = "ulimit -n 6 && exec";
  for (const std::string& part : targetCommand("relay")) command += " '" + part + "'";
  command += " a b";
  RunResult r = run({"sh", "-c", command}, inDir(dir));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "relay: a pipe cannot be made\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "logfile.log"));
}

}  // namespace
