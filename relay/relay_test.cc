// The relay's own failures, in this process.
#include "relay.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "e2e.h"
#include "exit_status.h"
#include "process.h"

namespace {

std::string helper(const std::string& name) { return "\"" + testsupport::helperPath(name) + "\""; }

// A start that the system refuses is the relay's failure, not a program
// that cannot be run: no "CreateProcess error", the cause on standard error
// and the status of a failure of the machinery; the relay returns it.
TEST(RelayMainTest, StartRefusedBySystemIsTheRelaysOwnFailure) {
  testsupport::TempDir dir;
  const std::string transcript = (dir / "logfile.log").string();
  platform::injectFailure(platform::Step::Start, ENOSYS);
  relay::RunOutcome outcome = relay::runRelay(helper("says_hello"), helper("answers_world"), transcript);
  EXPECT_EQ(outcome.end, relay::RunOutcome::End::JudgeFailure);
  EXPECT_EQ(outcome.cause.rfind("cannot start ", 0), 0u) << outcome.cause;
  EXPECT_EQ(testsupport::readFile(transcript), "");

  // The whole program, in the folder of its transcript.
  std::string program = "relay", line1 = helper("says_hello"), line2 = helper("answers_world");
  char* argv[] = {program.data(), line1.data(), line2.data(), nullptr};
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  platform::injectFailure(platform::Step::Start, ENOSYS);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = relay::relayMain(3, argv);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  std::filesystem::current_path(previous);
  EXPECT_EQ(status, herdkit::kExitJudgeFailure);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err.rfind("relay: cannot start ", 0), 0u) << err;
  EXPECT_EQ(err.substr(err.find("\": ")), "\": Function not implemented\n") << err;
}

}  // namespace
