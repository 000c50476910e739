// Waiting for a child on Linux (a process descriptor where the kernel has
// them), its exit code, and its end: killed, reaped and released.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "failure.h"
#include "process_linux.h"

namespace platform {

// Clock helpers, waiting for a child's end, reading its exit code, and ending or releasing it. The
// wait uses a process descriptor from pidfd_open when the kernel gives one, and otherwise calls
// hasEnded every millisecond. hasEnded and exitCode pass WNOWAIT, so they leave the child unreaped
// and still waitable. Reaping is done only by terminate, through reapBlocking, or by release's
// WNOHANG waitpid. Both then take the pid out of the started set and reset the Process.
std::uint64_t monotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

void sleepMilliseconds(long ms) {
  // Example: 1500 ms gives 1 s and 500,000,000 ns. An interrupted nanosleep writes the time still
  // left back into pause, so the retry sleeps only the rest.
  timespec pause{ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

void reapBlocking(pid_t pid) {
  int status = 0;
  // __WALL also waits for children made by clone. Only EINTR is retried, so any other error, such
  // as a pid that is already reaped, ends the loop.
  while (waitpid(pid, &status, __WALL) < 0 && errno == EINTR) {
  }
}

// Keeping only the low 32 bits makes the value wrap about every 49.7 days.
std::uint32_t tickMilliseconds() { return static_cast<std::uint32_t>(monotonicMilliseconds()); }

namespace {

// Whether the child has ended, without reaping it; false with `error` set
// when the system cannot tell.
[[nodiscard]] bool hasEnded(const Process& child, bool& ended, int& error) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(child.process), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    error = errno;
    return false;
  }
  ended = info.si_pid != 0;
  return true;
}

}  // namespace

WaitResult waitForExit(const Process& child, std::uint32_t timeoutMs, Failure& failure) {
  if (int error = takeInjected(Step::Wait)) {
    fail(failure, Step::Wait, error);
    return WaitResult::Failed;
  }
  bool forever = timeoutMs == kWaitForever;
  std::uint64_t deadline = monotonicMilliseconds() + timeoutMs;
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pidOf(child), 0));
  WaitResult result = WaitResult::TimedOut;
  for (;;) {
    std::uint64_t now = monotonicMilliseconds();
    std::uint64_t left = now >= deadline ? 0 : deadline - now;
    if (pidfd >= 0) {
      // poll takes an int: a long wait goes in slices.
      int slice = forever ? -1 : static_cast<int>(std::min<std::uint64_t>(left, INT_MAX));
      pollfd watch{pidfd, POLLIN, 0};
      // The descriptor becomes readable once the process has ended.
      int ready = poll(&watch, 1, slice);
      if (ready > 0) {
        result = WaitResult::Ended;
        break;
      }
      if (ready < 0 && errno != EINTR) {
        fail(failure, Step::Wait, errno);
        result = WaitResult::Failed;
        break;
      }
    } else {
      // No process descriptor (an old kernel): look every millisecond.
      bool ended = false;
      int error = 0;
      if (!hasEnded(child, ended, error)) {
        fail(failure, Step::Wait, error);
        result = WaitResult::Failed;
        break;
      }
      if (ended) {
        result = WaitResult::Ended;
        break;
      }
      if (forever || left > 0) sleepMilliseconds(1);
    }
    // Even a timeout of 0 gets one look before this ends the wait.
    if (!forever && left == 0) break;
  }
  if (pidfd >= 0) close(pidfd);
  return result;
}

std::optional<int> exitCode(const Process& child) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(child.process), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
      info.si_pid == 0 || info.si_code != CLD_EXITED) {
    return std::nullopt;
  }
  return info.si_status;
}

void terminate(Process& child, unsigned /*exitCode*/) {
  if (child.process == kNoHandle) return;
  kill(pidOf(child), SIGKILL);
  reapBlocking(pidOf(child));
  forgetStarted(pidOf(child));
  closeHandle(child.gate);
  child = Process{};
}

void release(Process& child) {
  closeHandle(child.gate);
  if (child.process != kNoHandle) {
    int status = 0;
    // A nonzero result is the reaped pid or an error. Only a child that is still running stays in
    // the started set.
    if (waitpid(pidOf(child), &status, WNOHANG) != 0) forgetStarted(pidOf(child));
  }
  child = Process{};
}

}  // namespace platform
