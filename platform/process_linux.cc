// Processes on Linux: the one launcher (vfork, or fork where a suspended
// child has to wait on a gate), ptrace for suspended starts, a child
// subreaper with the /proc children lists for ending a tree, and process
// descriptors for waiting.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <system_error>
#include <vector>

#include "command_line.h"
#include "process.h"
#include "process_posix.h"
#include "program_lookup.h"

extern char** environ;

namespace platform {
namespace {

// The nice value that stands for a high priority; only a privileged caller
// gets it.
constexpr int kHighPriority = -10;

// ---- Failures ----

std::atomic<int> injectedErrors[4];

// The error injected for the next call of `step`, or 0.
int takeInjected(Step step) { return injectedErrors[static_cast<int>(step)].exchange(0); }

std::string systemMessage(int error) { return std::generic_category().message(error); }

bool fail(Failure& failure, const std::string& what, int error, bool programCannotRun = false) {
  failure.programCannotRun = programCannotRun;
  failure.message = what + ": " + systemMessage(error);
  return false;
}

// Refusals of fork that may pass: the caller's processes or the system's
// memory are short for the moment.
bool isMomentaryShortage(int error) { return error == EAGAIN || error == ENOMEM; }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// ---- Small helpers ----

std::uint64_t monotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

void sleepMilliseconds(long ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

pid_t pidOf(const Process& child) { return static_cast<pid_t>(child.process); }

void reapBlocking(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, __WALL) < 0 && errno == EINTR) {
  }
}

// Reads up to `size` bytes, until the writers are gone; returns the count.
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

void closeIfOpen(int fd) {
  if (fd >= 0) close(fd);
}

// The children started by this process that it has not yet released. A
// child of the caller that is not among them came to it as an orphan of a
// tracked tree.
// Starts hold `startLock` shared from the fork until the child is
// remembered; a search for orphans holds it alone, so that it never takes a
// child that is being started for an orphan.
std::shared_mutex startLock;
std::mutex startedMutex;
std::set<pid_t> startedChildren;

void rememberStarted(pid_t pid) {
  std::lock_guard<std::mutex> lock(startedMutex);
  startedChildren.insert(pid);
}

void forgetStarted(pid_t pid) {
  std::lock_guard<std::mutex> lock(startedMutex);
  startedChildren.erase(pid);
}

bool wasStarted(pid_t pid) {
  std::lock_guard<std::mutex> lock(startedMutex);
  return startedChildren.count(pid) != 0;
}

// ---- The child's side: async-signal-safe calls only ----

// What a child reports on its status pipe before it runs its program: the
// step that failed with its errno, or that it waits on its gate.
enum class ChildStep : int { Signals, DieWithParent, Streams, Folder, Descriptors, Trace, Exec, WaitsOnGate };

struct ChildReport {
  ChildStep step;
  int error;
};

// Everything the child needs, prepared before the fork: the child may not
// allocate, and with vfork it runs in the caller's memory.
struct ChildPlan {
  const char* program = nullptr;
  char* const* argv = nullptr;
  const char* folder = nullptr;  // null: stay
  int sources[3] = {-1, -1, -1};  // descriptor for 0, 1, 2; -1: the caller's
  pid_t parent = 0;
  bool traced = false;
  int gate = -1;  // read end of the gate pipe, or -1
  int gateWriteEnd = -1;
  int report = -1;
};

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

[[noreturn]] void reportAndExit(int reportFd, ChildStep step, int error) {
  ChildReport report{step, error};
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

[[noreturn]] void runChild(const ChildPlan& plan) {
  if (!resetSignals()) reportAndExit(plan.report, ChildStep::Signals, errno);
  // The child goes when its starter goes; a starter that has already gone
  // is not waited for.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) reportAndExit(plan.report, ChildStep::DieWithParent, errno);
  if (getppid() != plan.parent) _exit(127);
  if (!placeStreams(plan)) reportAndExit(plan.report, ChildStep::Streams, errno);
  if (plan.folder && chdir(plan.folder) != 0) reportAndExit(plan.report, ChildStep::Folder, errno);
  if (!closeOtherDescriptorsAtExec()) reportAndExit(plan.report, ChildStep::Descriptors, errno);
  if (plan.traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
    reportAndExit(plan.report, ChildStep::Trace, errno);
  }
  if (plan.gate >= 0) {
    close(plan.gateWriteEnd);
    ChildReport waits{ChildStep::WaitsOnGate, 0};
    writeAll(plan.report, &waits, sizeof waits);
    char go;
    if (readUpTo(plan.gate, &go, 1) != 1) _exit(127);  // the starter gave up
  }
  execve(plan.program, plan.argv, environ);
  reportAndExit(plan.report, ChildStep::Exec, errno);
}

const char* stepText(ChildStep step) {
  switch (step) {
    case ChildStep::Signals: return "cannot reset its signals";
    case ChildStep::DieWithParent: return "cannot tie it to its starter";
    case ChildStep::Streams: return "cannot set up its standard streams";
    case ChildStep::Folder: return "cannot enter its folder";
    case ChildStep::Descriptors: return "cannot close the caller's descriptors";
    case ChildStep::Trace: return "cannot hold it suspended";
    case ChildStep::Exec:
    case ChildStep::WaitsOnGate: break;
  }
  return "";
}

// Errors of execve that say the program itself cannot be run.
bool isProgramError(int error) {
  return error == ENOENT || error == EACCES || error == ENOEXEC || error == ENOTDIR ||
         error == ELOOP || error == ENAMETOOLONG || error == EISDIR || error == ELIBBAD;
}

// ---- The caller's side ----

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
  ~OpenedStreams() {
    for (int fd : opened_) close(fd);
  }
  // The descriptor that the child gets for `stream`, or -1 for the caller's.
  bool open(const Stream& stream, bool forInput, int& fd, Failure& failure) {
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
  bool openFile(const std::string& path, int flags, int& fd, Failure& failure) {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return fail(failure, "cannot open " + quoted(path), errno);
    opened_.push_back(fd);
    return true;
  }
  std::vector<int> opened_;
};

// Makes the caller the reaper of every orphan below it, once.
bool trackOrphans(Failure& failure) {
  static std::mutex mutex;
  static bool tracking = false;
  std::lock_guard<std::mutex> lock(mutex);
  int error = takeInjected(Step::TrackTree);
  if (error == 0 && tracking) return true;
  if (error == 0 && prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) error = errno;
  if (error != 0) return fail(failure, "cannot track the processes that children start", error);
  tracking = true;
  return true;
}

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
  std::shared_lock<std::shared_mutex> starting(startLock);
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

// One start: fork (vfork unless the child must wait on a gate, which it
// cannot do while its parent waits for it), then learn from the status pipe
// whether the program runs.
bool launch(const std::string& program, const ArgVector& argv, const ChildPlan& base,
            Suspension suspension, Process& child, Failure& failure) {
  const std::string what = "cannot start " + quoted(program);
  ChildPlan plan = base;
  plan.program = program.c_str();
  plan.argv = argv.data();
  plan.parent = getpid();
  plan.traced = suspension == Suspension::Traced;
  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) return fail(failure, what, errno);
  plan.report = status[1];
  int gate[2] = {-1, -1};
  if (suspension == Suspension::Gated && pipe2(gate, O_CLOEXEC) != 0) {
    int error = errno;
    close(status[0]);
    close(status[1]);
    return fail(failure, what, error);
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
    return fail(failure, what, forkError);
  }

  ChildReport report{};
  std::size_t got = readUpTo(status[0], reinterpret_cast<char*>(&report), sizeof report);
  close(status[0]);
  if (got == sizeof report && report.step == ChildStep::WaitsOnGate) {
    child.process = pid;
    child.thread = gate[1];
    return true;
  }
  closeIfOpen(gate[1]);
  if (got == sizeof report) {
    reapBlocking(pid);
    forgetStarted(pid);
    if (report.step == ChildStep::Exec) return fail(failure, what, report.error, isProgramError(report.error));
    failure.programCannotRun = false;
    failure.message = what + ": " + stepText(report.step) + ": " + systemMessage(report.error);
    return false;
  }
  if (suspension == Suspension::Traced) {
    // Loaded: the traced child stops before its first instruction.
    int state = 0;
    while (waitpid(pid, &state, 0) < 0 && errno == EINTR) {
    }
    if (!WIFSTOPPED(state)) {
      forgetStarted(pid);
      failure.programCannotRun = false;
      failure.message = what + ": it ended before it could be held";
      return false;
    }
  }
  child.process = pid;
  return true;
}

// Set by tests: suspended starts wait on a gate, as where tracing is refused.
std::atomic<bool> gatedStarts{false};

// ---- Trees ----

// The children of `pid`, from the lists that the kernel keeps for each of
// its threads. Empty for a process that has gone.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> children;
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return children;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream list(tasks + "/" + entry->d_name + "/children");
    for (long child; list >> child;) children.push_back(static_cast<pid_t>(child));
  }
  closedir(dir);
  return children;
}

// `root` and every process below it, parents before their children.
void collectTree(pid_t root, std::vector<pid_t>& tree) {
  tree.push_back(root);
  for (pid_t child : childrenOf(root)) collectTree(child, tree);
}

// The orphans that came to the caller from tracked trees, with everything
// below them.
std::vector<pid_t> adoptedTrees() {
  std::unique_lock<std::shared_mutex> alone(startLock);
  std::vector<pid_t> trees;
  for (pid_t child : childrenOf(getpid())) {
    if (!wasStarted(child)) collectTree(child, trees);
  }
  return trees;
}

}  // namespace

void preferGatedStarts(bool gated) { gatedStarts = gated; }

void injectFailure(Step step, int systemError) {
  injectedErrors[static_cast<int>(step)].store(systemError);
}

bool start(const StartRequest& request, Process& child, Failure& failure) {
  child = Process{};
  std::vector<std::string> args =
      request.arguments.empty() ? splitCommandLine(request.commandLine) : request.arguments;
  if (args.empty() || args[0].empty()) {
    failure = {true, "cannot start a program: no program named"};
    return false;
  }
  std::string program;
  int lookupError = 0;
  if (!findProgram(args[0], program, lookupError)) {
    return fail(failure, "cannot start " + quoted(args[0]), lookupError, true);
  }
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
    if (failure.message.find(stepText(ChildStep::Trace)) == std::string::npos) return false;
  }
  return launch(program, argv, plan, Suspension::Gated, child, failure);
}

bool resume(Process& child, Failure& failure) {
  if (int error = takeInjected(Step::Resume)) return fail(failure, "cannot let the program run", error);
  if (child.thread != kNoHandle) {
    char go = 1;
    bool sent = writeBytes(child.thread, &go, 1);
    int error = errno;
    closeHandle(child.thread);
    child.thread = kNoHandle;
    return sent || fail(failure, "cannot let the program run", error);
  }
  if (ptrace(PTRACE_DETACH, pidOf(child), nullptr, nullptr) != 0) {
    return fail(failure, "cannot let the program run", errno);
  }
  return true;
}

void raiseOwnPriority() { setpriority(PRIO_PROCESS, 0, kHighPriority); }

void raisePriority(const Process& child) {
  if (child.process != kNoHandle) setpriority(PRIO_PROCESS, static_cast<id_t>(child.process), kHighPriority);
}

std::uint32_t tickMilliseconds() { return static_cast<std::uint32_t>(monotonicMilliseconds()); }

WaitResult waitForExit(const Process& child, std::uint32_t timeoutMs, Failure& failure) {
  if (int error = takeInjected(Step::Wait)) {
    fail(failure, "cannot wait for the program", error);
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
      int ready = poll(&watch, 1, slice);
      if (ready > 0) {
        result = WaitResult::Ended;
        break;
      }
      if (ready < 0 && errno != EINTR) {
        fail(failure, "cannot wait for the program", errno);
        result = WaitResult::Failed;
        break;
      }
    } else {
      // No process descriptor (an old kernel): look every millisecond.
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(child.process), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        fail(failure, "cannot wait for the program", errno);
        result = WaitResult::Failed;
        break;
      }
      if (info.si_pid != 0) {
        result = WaitResult::Ended;
        break;
      }
      if (forever || left > 0) sleepMilliseconds(1);
    }
    if (!forever && left == 0) break;
  }
  closeIfOpen(pidfd);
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
  closeHandle(child.thread);
  child = Process{};
}

bool terminateTree(Process& child, unsigned exitCode, Failure& failure) {
  // The child goes first; what it started then comes to the caller, the
  // reaper of every orphan below it, and is found in the caller's own list
  // of children. Each round kills what it finds, parents before children,
  // and reaps the caller's own; a process that was started in the meantime
  // or missed comes to the caller when its parent dies and is found by the
  // next round. No round reads more of /proc than the tree itself.
  terminate(child, exitCode);
  for (int round = 0;; ++round) {
    std::vector<pid_t> tree = adoptedTrees();
    if (tree.empty()) return true;
    std::vector<pid_t> killed;
    for (pid_t pid : tree) {
      if (kill(pid, SIGKILL) == 0 || errno == ESRCH) killed.push_back(pid);
    }
    bool reaped = false;
    for (pid_t pid : childrenOf(getpid())) {
      if (wasStarted(pid) || std::find(killed.begin(), killed.end(), pid) == killed.end()) continue;
      reapBlocking(pid);
      reaped = true;
    }
    if (!reaped && round > 1000) {
      // Only processes that cannot be ended (another user's) are left.
      return fail(failure, "cannot end process " + std::to_string(tree.front()), EPERM);
    }
    if (!reaped) sleepMilliseconds(1);
  }
}

void release(Process& child) {
  closeHandle(child.thread);
  if (child.process != kNoHandle) {
    int status = 0;
    if (waitpid(pidOf(child), &status, WNOHANG) != 0) forgetStarted(pidOf(child));
  }
  child = Process{};
}

}  // namespace platform
