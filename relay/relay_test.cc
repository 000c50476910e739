// The relay's own failures, in this process.
#include "relay.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "e2e.h"
#include "process.h"

namespace {

std::string helper(const std::string& name) { return "\"" + testsupport::helperPath(name) + "\""; }

// A start that the system refuses is the relay's failure, not a program
// that cannot be run: no "CreateProcess error", the cause on standard
// error and the status of a failure of the machinery.
TEST(RelayDeathTest, StartRefusedBySystemIsTheRelaysOwnFailure) {
  testsupport::TempDir dir;
  std::string transcript = (dir / "logfile.log").string();
  platform::injectFailure(platform::Step::Start, ENOSYS);
  EXPECT_EXIT(relay::runRelay(helper("says_hello"), helper("answers_world"), transcript),
              testing::ExitedWithCode(relay::kJudgeFailureStatus),
              "^relay: cannot start .*: Function not implemented\n$");
  platform::injectFailure(platform::Step::Start, 0);
}

}  // namespace
