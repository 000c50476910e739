// The child's side of a start on Linux: async-signal-safe calls only.
#include "child_setup_linux.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform {
namespace {

void writeAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

[[noreturn]] void reportAndExit(int reportFd, Step step, int error) {
  ChildReport report;
  report.step = step;
  report.error = error;
  writeAll(reportFd, &report, sizeof report);
  _exit(127);
}

// Handlers of the caller must not run in the child (with vfork they would
// run on the caller's stack), and the ignored SIGPIPE of the kit's programs
// is no business of the child's: those go back to the default action before
// the mask, blocked around the fork, is emptied.
bool resetSignals() {
  for (int number = 1; number < NSIG; ++number) {
    if (number == SIGKILL || number == SIGSTOP) continue;
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) != 0) continue;  // not a signal one may touch
    bool handled = (current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL;
    if (current.sa_handler == SIG_IGN && number != SIGPIPE) handled = false;
    if (!handled) continue;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    if (sigaction(number, &fallback, nullptr) != 0) return false;
  }
  sigset_t none;
  sigemptyset(&none);
  return sigprocmask(SIG_SETMASK, &none, nullptr) == 0;
}

// Puts the planned descriptors on 0, 1 and 2. Each source is first moved
// above 2, so that no dup2 can overwrite a source that another slot still
// needs.
bool placeStreams(const ChildPlan& plan) {
  int sources[3];
  for (int slot = 0; slot < 3; ++slot) {
    sources[slot] = plan.sources[slot];
    if (sources[slot] >= 0 && (sources[slot] = fcntl(sources[slot], F_DUPFD_CLOEXEC, 3)) < 0) return false;
  }
  for (int slot = 0; slot < 3; ++slot) {
    if (sources[slot] >= 0) {
      if (dup2(sources[slot], slot) < 0) return false;
    } else if (fcntl(slot, F_SETFD, 0) < 0 && errno != EBADF) {
      return false;  // the caller's own stream stays, open across exec
    }
  }
  return true;
}

// Lets every descriptor above 2 close at exec, whoever opened it and however.
bool closeOtherDescriptorsAtExec() {
  if (syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) == 0) return true;
  long limit = sysconf(_SC_OPEN_MAX);
  if (limit < 0 || limit > 65536) limit = 65536;
  for (int fd = 3; fd < limit; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
  return true;
}

}  // namespace

std::size_t readUpTo(int fd, char* buffer, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    ssize_t n = read(fd, buffer + total, size - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  return total;
}

void runChild(const ChildPlan& plan) {
  if (!resetSignals()) reportAndExit(plan.report, Step::ResetSignals, errno);
  // The child goes when its starter goes; a starter that has already gone
  // is not waited for.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) reportAndExit(plan.report, Step::TieToStarter, errno);
  if (getppid() != plan.parent) _exit(127);
  if (!placeStreams(plan)) reportAndExit(plan.report, Step::PlaceStreams, errno);
  if (plan.folder && chdir(plan.folder) != 0) reportAndExit(plan.report, Step::EnterFolder, errno);
  if (!closeOtherDescriptorsAtExec()) reportAndExit(plan.report, Step::CloseDescriptors, errno);
  if (plan.traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
    reportAndExit(plan.report, Step::AskToBeHeld, errno);
  }
  if (plan.gate >= 0) {
    close(plan.gateWriteEnd);
    ChildReport waits;
    waits.waitsOnGate = true;
    writeAll(plan.report, &waits, sizeof waits);
    char go;
    if (readUpTo(plan.gate, &go, 1) != 1) _exit(127);  // the starter gave up
  }
  execve(plan.program, plan.argv, environ);
  reportAndExit(plan.report, Step::LoadProgram, errno);
}

}  // namespace platform
