// Starting a child on Linux: the one launcher (vfork, or fork where a
// suspended child has to wait on a gate), ptrace for suspended starts, and
// resume.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "child_setup_linux.h"
#include "command_line.h"
#include "failure.h"
#include "process.h"
#include "process_linux.h"
#include "process_posix.h"
#include "program_lookup.h"

namespace platform {
namespace {

// Refusals of fork that may pass: the caller's processes or the system's
// memory are short for the moment.
bool isMomentaryShortage(int error) { return error == EAGAIN || error == ENOMEM; }

// Errors of execve that say the program itself cannot be run.
bool isProgramError(int error) {
  return error == ENOENT || error == EACCES || error == ENOEXEC || error == ENOTDIR ||
         error == ELOOP || error == ENAMETOOLONG || error == EISDIR || error == ELIBBAD;
}

void closeIfOpen(int fd) {
  if (fd >= 0) close(fd);
}

// An argv array over strings that outlive it.
class ArgVector {
 public:
  explicit ArgVector(const std::vector<std::string>& args) {
    for (const auto& arg : args) pointers_.push_back(const_cast<char*>(arg.c_str()));
    pointers_.push_back(nullptr);
  }
  char* const* data() const { return pointers_.data(); }

 private:
  std::vector<char*> pointers_;
};

// Descriptors opened for a child's streams, closed when the start is over.
class OpenedStreams {
 public:
  OpenedStreams() = default;
  OpenedStreams(const OpenedStreams&) = delete;
  OpenedStreams& operator=(const OpenedStreams&) = delete;
  ~OpenedStreams() {
    for (int fd : opened_) close(fd);
  }

  // The descriptor that the child gets for `stream`, or -1 for the caller's.
  [[nodiscard]] bool open(const Stream& stream, bool forInput, int& fd, Failure& failure) {
    fd = -1;
    switch (stream.source) {
      case Stream::Source::Caller: return true;
      case Stream::Source::PipeEnd: fd = static_cast<int>(stream.handle); return true;
      case Stream::Source::None: return openFile("/dev/null", O_RDWR, fd, failure);
      case Stream::Source::File:
        return openFile(stream.path, forInput ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, fd, failure);
    }
    return true;
  }

 private:
  [[nodiscard]] bool openFile(const std::string& path, int flags, int& fd, Failure& failure) {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return fail(failure, Step::OpenStream, errno, path);
    opened_.push_back(fd);
    return true;
  }
  std::vector<int> opened_;
};

// All signals blocked while the child is forked, so that no handler of the
// caller runs in it; the caller's own mask comes back afterwards.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

enum class Suspension { None, Traced, Gated };

// Forks a child that runs `plan`; -1 with the error when the system
// refuses. Kept apart from the loop of forkPatiently, whose variables a
// vfork would clobber.
[[gnu::noinline]] pid_t forkOnce(const ChildPlan& plan, Suspension suspension, int& error) {
  if ((error = takeInjected(Step::Start)) != 0) return -1;
  std::shared_lock<std::shared_mutex> starting(startLock());
  SignalsBlocked blocked;
  pid_t pid = suspension == Suspension::Gated ? fork() : vfork();
  if (pid == 0) runChild(plan);
  error = errno;
  if (pid > 0) rememberStarted(pid);
  return pid;
}

pid_t forkPatiently(const ChildPlan& plan, Suspension suspension, int& error) {
  for (int attempt = 0;; ++attempt) {
    pid_t pid = forkOnce(plan, suspension, error);
    if (pid >= 0 || !isMomentaryShortage(error) || attempt == kStartRetries) return pid;
    sleepMilliseconds(kFirstRetryPauseMs << attempt);
  }
}

// A child that failed before its program ran: reaped, with its step.
[[nodiscard]] bool failedInChild(pid_t pid, const ChildReport& report, const std::string& program,
                                 Failure& failure) {
  reapBlocking(pid);
  forgetStarted(pid);
  bool programCannotRun = report.step == Step::LoadProgram && isProgramError(report.error);
  return fail(failure, report.step, report.error, program, programCannotRun);
}

// Waits until a traced child has stopped before its first instruction.
[[nodiscard]] bool holdTraced(pid_t pid, const std::string& program, Failure& failure) {
  int state = 0;
  while (waitpid(pid, &state, 0) < 0 && errno == EINTR) {
  }
  if (WIFSTOPPED(state)) return true;
  forgetStarted(pid);
  return fail(failure, Step::HoldLoaded, 0, program);
}

// One start: fork (vfork unless the child must wait on a gate, which it
// cannot do while its parent waits for it), then learn from the status pipe
// whether the program runs.
[[nodiscard]] bool launch(const std::string& program, const ArgVector& argv, const ChildPlan& base,
                          Suspension suspension, Process& child, Failure& failure) {
  ChildPlan plan = base;
  plan.program = program.c_str();
  plan.argv = argv.data();
  plan.parent = getpid();
  plan.traced = suspension == Suspension::Traced;
  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) return fail(failure, Step::Start, errno, program);
  plan.report = status[1];
  int gate[2] = {-1, -1};
  if (suspension == Suspension::Gated && pipe2(gate, O_CLOEXEC) != 0) {
    int error = errno;
    close(status[0]);
    close(status[1]);
    return fail(failure, Step::Start, error, program);
  }
  plan.gate = gate[0];
  plan.gateWriteEnd = gate[1];

  int forkError = 0;
  pid_t pid = forkPatiently(plan, suspension, forkError);
  close(status[1]);
  closeIfOpen(gate[0]);
  if (pid < 0) {
    close(status[0]);
    closeIfOpen(gate[1]);
    return fail(failure, Step::Start, forkError, program);
  }

  ChildReport report;
  bool reported = readUpTo(status[0], reinterpret_cast<char*>(&report), sizeof report) == sizeof report;
  close(status[0]);
  if (reported && report.waitsOnGate) {
    child.process = pid;
    child.gate = gate[1];
    return true;
  }
  closeIfOpen(gate[1]);
  if (reported) return failedInChild(pid, report, program, failure);
  // Loaded: a traced child stops before its first instruction.
  if (suspension == Suspension::Traced && !holdTraced(pid, program, failure)) return false;
  child.process = pid;
  return true;
}

// Set by tests: suspended starts wait on a gate, as where tracing is refused.
std::atomic<bool> gatedStarts{false};

}  // namespace

void preferGatedStarts(bool gated) { gatedStarts = gated; }

bool start(const StartRequest& request, Process& child, Failure& failure) {
  child = Process{};
  std::vector<std::string> args =
      request.arguments.empty() ? splitCommandLine(request.commandLine) : request.arguments;
  if (args.empty() || args[0].empty()) return fail(failure, Step::FindProgram, 0, "", true);
  std::string program;
  int lookupError = 0;
  if (!findProgram(args[0], program, lookupError)) return fail(failure, Step::FindProgram, lookupError, args[0], true);
  ArgVector argv(args);
  ignoreBrokenPipeSignal();
  if (request.trackTree && !trackOrphans(failure)) return false;

  OpenedStreams opened;
  ChildPlan plan;
  const Stream* streams[3] = {&request.input, &request.output, &request.error};
  for (int slot = 0; slot < 3; ++slot) {
    if (!opened.open(*streams[slot], slot == 0, plan.sources[slot], failure)) return false;
  }
  if (!request.folder.empty()) plan.folder = request.folder.c_str();

  if (!request.suspended) return launch(program, argv, plan, Suspension::None, child, failure);
  if (!gatedStarts) {
    if (launch(program, argv, plan, Suspension::Traced, child, failure)) return true;
    // Where tracing is refused, the child waits on a gate instead and loads
    // its program only when resumed.
    if (failure.step != Step::AskToBeHeld) return false;
  }
  return launch(program, argv, plan, Suspension::Gated, child, failure);
}

bool resume(Process& child, Failure& failure) {
  if (int error = takeInjected(Step::Resume)) return fail(failure, Step::Resume, error);
  if (child.gate != kNoHandle) {
    char go = 1;
    bool sent = writeBytes(child.gate, &go, 1);
    int error = errno;
    closeHandle(child.gate);
    child.gate = kNoHandle;
    return sent || fail(failure, Step::Resume, error);
  }
  if (ptrace(PTRACE_DETACH, pidOf(child), nullptr, nullptr) != 0) return fail(failure, Step::Resume, errno);
  return true;
}

}  // namespace platform
