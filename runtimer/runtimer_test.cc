#include "runtimer.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "e2e.h"
#include "exit_status.h"
#include "process.h"

namespace {

struct LimitCase {
  std::string text;
  std::optional<std::int32_t> limit;
};

void PrintTo(const LimitCase&, std::ostream*) {}

class ReadLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(ReadLimitTest, ReadsLikePercentD) {
  EXPECT_EQ(runtimer::readLimit(GetParam().text), GetParam().limit) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadLimitTest,
    testing::Values(LimitCase{"100", 100}, LimitCase{" 100", 100}, LimitCase{"\t\n\v\f\r 7", 7},
                    LimitCase{"+100", 100}, LimitCase{"100ms", 100}, LimitCase{"1 2", 1},
                    LimitCase{"007", 7}, LimitCase{"0", 0}, LimitCase{"-1", -1},
                    LimitCase{"-0", 0},
                    // Beyond the range the value wraps modulo 2^32.
                    LimitCase{"2147483647", 2147483647}, LimitCase{"2147483648", INT32_MIN},
                    LimitCase{"-2147483648", INT32_MIN}, LimitCase{"4294967295", -1},
                    LimitCase{"4294967296", 0}, LimitCase{"99999999999", 1215752191},
                    // No digit can be read.
                    LimitCase{"", std::nullopt}, LimitCase{"   ", std::nullopt},
                    LimitCase{"+", std::nullopt}, LimitCase{"-", std::nullopt},
                    LimitCase{"+-5", std::nullopt}, LimitCase{"- 5", std::nullopt},
                    LimitCase{"abc", std::nullopt}, LimitCase{"ms100", std::nullopt}));

}  // namespace

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

// The whole runner, in this process, on `commandLine` with a limit.
Outcome runTimer(const std::string& commandLine, const std::string& limit) {
  std::string program = "runtimer";
  std::string line = commandLine;
  std::string limitText = limit;
  char* argv[] = {program.data(), line.data(), limitText.data(), nullptr};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = runtimer::runTimerMain(3, argv);
  std::string out = testing::internal::GetCapturedStdout();
  return {status, out, testing::internal::GetCapturedStderr()};
}

struct FaultCase {
  const char* name;
  platform::Step step;
  int error;
  const char* helper;
  const char* cause;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class MachineryFailureTest : public testing::TestWithParam<FaultCase> {};

// A failure of the runner's own machinery is never reported as the child's
// outcome: nothing on standard output, the cause on standard error, status 2.
TEST_P(MachineryFailureTest, IsReportedAsTheRunnersOwn) {
  const FaultCase& c = GetParam();
  platform::injectFailure(c.step, c.error);
  Outcome r = runTimer("\"" + testsupport::helperPath(c.helper) + "\"", "-1");
  EXPECT_EQ(r.status, herdkit::kExitJudgeFailure);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("runtimer: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
}

// The child of a failed resume or wait would run (or wait) for ever under
// the limit -1 if it were left: the test ends only because it is ended.
INSTANTIATE_TEST_SUITE_P(
    Steps, MachineryFailureTest,
    testing::Values(
        FaultCase{"Start", platform::Step::Start, ENOSYS, "exits_at_once", "Function not implemented"},
        FaultCase{"TrackTree", platform::Step::TrackTree, EINVAL, "exits_at_once", "Invalid argument"},
        FaultCase{"Resume", platform::Step::Resume, ESRCH, "sleeps_long", "No such process"},
        FaultCase{"Wait", platform::Step::Wait, EINTR, "sleeps_long", "Interrupted system call"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(RunTimerInProcessTest, ReportsTheTimeAfterAFaultlessRun) {
  Outcome r = runTimer("\"" + testsupport::helperPath("exits_at_once") + "\"", "60000");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" milliseconds\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

}  // namespace
