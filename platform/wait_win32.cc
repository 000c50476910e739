// Waiting for a child on Windows, and its exit code.
#include "failure.h"
#include "process_win32.h"

namespace platform {

std::uint32_t tickMilliseconds() { return GetTickCount(); }

WaitResult waitForExit(const Process& child, std::uint32_t timeoutMs, Failure& failure) {
  if (int error = takeInjected(Step::Wait)) {
    fail(failure, Step::Wait, error);
    return WaitResult::Failed;
  }
  // A run is over when the program's primary thread ends, so that thread is
  // what is waited for when it is known.
  Handle waited = child.thread != kNoHandle ? child.thread : child.process;
  switch (WaitForSingleObject(native(waited), timeoutMs)) {
    case WAIT_OBJECT_0: return WaitResult::Ended;
    case WAIT_TIMEOUT: return WaitResult::TimedOut;
    default: break;
  }
  fail(failure, Step::Wait, static_cast<int>(GetLastError()));
  return WaitResult::Failed;
}

std::optional<int> exitCode(const Process& child) {
  DWORD code = 0;
  if (WaitForSingleObject(native(child.process), 0) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(native(child.process), &code)) {
    return std::nullopt;
  }
  return static_cast<int>(code);
}

}  // namespace platform
