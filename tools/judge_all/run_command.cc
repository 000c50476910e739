#include "run_command.h"

#include <algorithm>

#include "process.h"

namespace judgeall {
namespace {

// How often a wait looks at the stop flag: an interrupt ends the runs
// under way within this time.
constexpr std::uint32_t kStopLookMs = 100;

// Waits for the program's end, at most the request's cap; with a stop
// flag, in slices, each followed by a look at the flag.
platform::WaitResult waitUnlessStopped(const platform::Process& child, const CommandRequest& request,
                                       bool& stopped, platform::Failure& failure) {
  const auto cap = static_cast<std::uint32_t>(request.capMs);
  if (request.stop == nullptr) return platform::waitForExit(child, cap, failure);
  const std::uint32_t start = platform::tickMilliseconds();
  for (;;) {
    const std::uint32_t waited = platform::tickMilliseconds() - start;
    if (waited >= cap) return platform::WaitResult::TimedOut;
    const platform::WaitResult result = platform::waitForExit(child, std::min(cap - waited, kStopLookMs), failure);
    if (result != platform::WaitResult::TimedOut) return result;
    if (request.stop->load()) {
      stopped = true;
      return platform::WaitResult::TimedOut;
    }
  }
}

}  // namespace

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
  const platform::WaitResult waited = waitUnlessStopped(child, request, outcome.stopped, failure);
  outcome.killedAtCap = waited == platform::WaitResult::TimedOut && !outcome.stopped;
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
