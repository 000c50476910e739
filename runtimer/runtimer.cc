#include "runtimer.h"

#include <cstdio>

#include "exit_status.h"
#include "process.h"
#include "runner_report.h"

namespace runtimer {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Writes the one line of the report and its line end.
int report(const std::string& line, int status) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
  return status;
}

// A failure of the runner's own machinery: no report on standard output,
// the cause on standard error.
int judgeFailure(const platform::Failure& failure) {
  std::fprintf(stderr, "runtimer: %s\n", failure.message.c_str());
  return herdkit::kExitJudgeFailure;
}

}  // namespace

std::optional<std::int32_t> readLimit(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size() && isSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  if (pos >= text.size() || !isDigit(text[pos])) return std::nullopt;
  // Unsigned arithmetic wraps where a signed overflow would be undefined.
  std::uint32_t value = 0;
  while (pos < text.size() && isDigit(text[pos])) {
    value = value * 10u + static_cast<std::uint32_t>(text[pos++] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

int runTimerMain(int argc, char** argv) {
  platform::raiseOwnPriority();
  if (argc < 3) return report("Not enough parameters", 1);
  std::optional<std::int32_t> limit = readLimit(argv[2]);
  if (!limit) return report("Error getting time", 1);

  // Whatever the child starts stays within reach, so that its whole tree
  // is ended at every end, not the child alone.
  platform::StartRequest request;
  request.commandLine = argv[1];
  request.suspended = true;
  request.trackTree = true;
  platform::Process child;
  platform::Failure failure;
  if (!platform::start(request, child, failure)) {
    if (!failure.programCannotRun) return judgeFailure(failure);
    std::fprintf(stderr, "runtimer: %s\n", failure.message.c_str());
    return report("Error creating process", 1);
  }
  platform::raisePriority(child);

  std::uint32_t start = platform::tickMilliseconds();
  platform::WaitResult waited = platform::WaitResult::Failed;
  if (platform::resume(child, failure)) {
    // The signed limit taken as unsigned: a negative n waits 2^32 + n ms,
    // and -1 waits without limit.
    waited = platform::waitForExit(child, static_cast<std::uint32_t>(*limit), failure);
  }
  std::uint32_t end = platform::tickMilliseconds();

  // Nothing of the run outlives it, whatever its end.
  platform::Failure cleanup;
  bool ended = platform::terminateTree(child, 1, cleanup);
  if (waited == platform::WaitResult::Failed) return judgeFailure(failure);
  if (!ended) return judgeFailure(cleanup);
  if (waited == platform::WaitResult::TimedOut) return report(kTimeLimitReport, 1);
  return report(timeReport(static_cast<std::int32_t>(end - start)), 0);
}

}  // namespace runtimer
