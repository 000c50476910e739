#include "run_command.h"

#include "process.h"

namespace judgeall {

CommandOutcome runCommand(const CommandRequest& request) {
  platform::StartRequest start;
  start.arguments = request.argv;
  start.folder = request.workDir.string();
  start.input = platform::Stream::none();
  start.output = platform::Stream::file(request.outputFile.string());
  start.error = platform::Stream::file(request.errorFile.string());
  start.trackTree = true;

  CommandOutcome outcome;
  platform::Process child;
  platform::Failure failure;
  if (!platform::start(start, child, failure)) {
    outcome.startError = failure.message;
    return outcome;
  }
  outcome.started = true;
  const platform::WaitResult waited =
      platform::waitForExit(child, static_cast<std::uint32_t>(request.capMs), failure);
  outcome.killedAtCap = waited == platform::WaitResult::TimedOut;
  outcome.exitCode = platform::exitCode(child).value_or(-1);
  // The program, if still there, and all it left behind.
  platform::Failure cleanup;
  const bool ended = platform::terminateTree(child, 1, cleanup);
  if (waited == platform::WaitResult::Failed || !ended) {
    outcome.started = false;
    outcome.startError = waited == platform::WaitResult::Failed ? failure.message : cleanup.message;
  }
  return outcome;
}

}  // namespace judgeall
