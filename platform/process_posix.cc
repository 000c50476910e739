// Processes on POSIX systems (Linux).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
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
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>

#include "command_line.h"
#include "process.h"
#include "process_posix.h"

namespace platform {
namespace {

// The nice value that stands for a high priority; only a privileged caller
// gets it.
constexpr int kHighPriority = -10;

// Marks sent on a child's status pipe before it runs its program.
constexpr char kExecFailed = 'E';
constexpr char kWaitsOnGate = 'G';

// An argv array over strings that outlive it; built before fork, since the
// child may not allocate.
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
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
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

// ---- In the forked child: async-signal-safe calls only ----

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

[[noreturn]] void reportExecFailure(int statusFd) {
  char message[1 + sizeof(int)];
  int error = errno;
  message[0] = kExecFailed;
  for (std::size_t i = 0; i < sizeof error; ++i) message[1 + i] = reinterpret_cast<char*>(&error)[i];
  writeAll(statusFd, message, sizeof message);
  _exit(127);
}

void restoreDefaultSignals() {
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Puts the given handles on descriptors 0, 1 and 2; kNoHandle keeps the
// caller's own. Each source is first moved above 2, so that no dup2 can
// overwrite a source that another slot still needs.
void placeStdHandles(const StdHandles& handles) {
  int sources[3] = {static_cast<int>(handles.input), static_cast<int>(handles.output),
                    static_cast<int>(handles.error)};
  for (int& fd : sources) {
    if (fd >= 0) fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  }
  for (int slot = 0; slot < 3; ++slot) {
    if (sources[slot] >= 0) dup2(sources[slot], slot);
  }
}

// Keeps descriptors 0 to 2 across exec and lets every other one close there,
// whoever opened it and however.
void keepOnlyStdDescriptors() {
  for (int fd = 0; fd < 3; ++fd) fcntl(fd, F_SETFD, 0);
  if (syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) == 0) return;
  long limit = sysconf(_SC_OPEN_MAX);
  if (limit < 0 || limit > 65536) limit = 65536;
  for (int fd = 3; fd < limit; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// ---- Suspended start ----

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool startSuspendedWith(const std::string& commandLine, Process& child, bool tryTracing) {
  child = Process{};
  std::vector<std::string> args = splitCommandLine(commandLine);
  if (args.empty() || args[0].empty()) return false;
  // Checked before anything starts, so that a missing program is known at
  // once even when the child has to wait on its gate.
  std::string program = findProgram(args[0]);
  if (program.empty()) return false;
  ArgVector argv(args);

  int status[2], gate[2];
  if (pipe2(status, O_CLOEXEC) != 0) return false;
  if (pipe2(gate, O_CLOEXEC) != 0) {
    close(status[0]);
    close(status[1]);
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(status[0]);
    close(gate[1]);
    restoreDefaultSignals();
    keepOnlyStdDescriptors();
    // Traced, the child stops as soon as its program has been loaded; its
    // parent lets it go by detaching. Where tracing is refused, it waits on
    // its gate instead and loads its program only when resumed.
    if (!tryTracing || ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
      writeAll(status[1], &kWaitsOnGate, 1);
      char go;
      if (readUpTo(gate[0], &go, 1) != 1) _exit(127);
    }
    execv(program.c_str(), argv.data());
    reportExecFailure(status[1]);
  }
  close(status[1]);
  close(gate[0]);
  if (pid < 0) {
    close(status[0]);
    close(gate[1]);
    return false;
  }

  char mark = 0;
  std::size_t got = readUpTo(status[0], &mark, 1);
  close(status[0]);
  if (got == 1 && mark == kWaitsOnGate) {
    child.process = pid;
    child.thread = gate[1];
    return true;
  }
  close(gate[1]);
  if (got == 0) {
    // The program was loaded; the traced child stops before its first
    // instruction.
    int state = 0;
    while (waitpid(pid, &state, 0) < 0 && errno == EINTR) {
    }
    if (WIFSTOPPED(state)) {
      child.process = pid;
      return true;
    }
    return false;  // it ended instead, and has been reaped
  }
  reapBlocking(pid);
  return false;
}

// ---- Process tree ----

// The parent of every process that can be read from /proc.
std::map<pid_t, std::vector<pid_t>> childrenByParent() {
  std::map<pid_t, std::vector<pid_t>> children;
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string text;
    std::getline(stat, text);
    // The name in parentheses may hold anything; the fields after the last
    // ')' are the state and then the parent.
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &parent) != 2) continue;
    children[static_cast<pid_t>(parent)].push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return children;
}

std::vector<pid_t> descendantsOf(pid_t root) {
  auto children = childrenByParent();
  std::vector<pid_t> found;
  std::vector<pid_t> pending{root};
  while (!pending.empty()) {
    pid_t parent = pending.back();
    pending.pop_back();
    for (pid_t pid : children[parent]) {
      found.push_back(pid);
      pending.push_back(pid);
    }
  }
  return found;
}

}  // namespace

std::string findProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/bin:/usr/bin";
  std::size_t start = 0;
  for (;;) {
    std::size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string::npos) return "";
    start = colon + 1;
  }
}

bool startProcess(const std::string& commandLine, const StdHandles& handles, Process& child) {
  child = Process{};
  std::vector<std::string> args = splitCommandLine(commandLine);
  if (args.empty() || args[0].empty()) return false;
  ArgVector argv(args);
  ignoreBrokenPipeSignal();

  // The status pipe closes unread when the program has been loaded; a child
  // that cannot load it writes why before it ends.
  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    close(status[0]);
    restoreDefaultSignals();
    placeStdHandles(handles);
    keepOnlyStdDescriptors();
    execvp(argv.data()[0], argv.data());
    reportExecFailure(status[1]);
  }
  close(status[1]);
  if (pid < 0) {
    close(status[0]);
    return false;
  }
  char mark = 0;
  std::size_t got = readUpTo(status[0], &mark, 1);
  close(status[0]);
  if (got != 0) {
    reapBlocking(pid);
    return false;
  }
  child.process = pid;
  return true;
}

bool startSuspendedGated(const std::string& commandLine, Process& child) {
  return startSuspendedWith(commandLine, child, false);
}

bool startSuspended(const std::string& commandLine, Process& child) {
  return startSuspendedWith(commandLine, child, true);
}

bool resume(Process& child) {
  if (child.process == kNoHandle) return false;
  if (child.thread != kNoHandle) {
    char go = 1;
    bool sent = writeBytes(child.thread, &go, 1);
    closeHandle(child.thread);
    child.thread = kNoHandle;
    return sent;
  }
  return ptrace(PTRACE_DETACH, pidOf(child), nullptr, nullptr) == 0;
}

void raiseOwnPriority() { setpriority(PRIO_PROCESS, 0, kHighPriority); }

void raisePriority(const Process& child) {
  if (child.process != kNoHandle) setpriority(PRIO_PROCESS, static_cast<id_t>(child.process), kHighPriority);
}

std::uint32_t tickMilliseconds() { return static_cast<std::uint32_t>(monotonicMilliseconds()); }

bool waitForExit(const Process& child, std::uint32_t timeoutMs) {
  if (child.process == kNoHandle) return true;
  bool forever = timeoutMs == kWaitForever;
  std::uint64_t deadline = monotonicMilliseconds() + timeoutMs;
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pidOf(child), 0));
  for (;;) {
    std::uint64_t now = monotonicMilliseconds();
    std::uint64_t left = now >= deadline ? 0 : deadline - now;
    if (pidfd >= 0) {
      // poll takes an int: a long wait goes in slices.
      int slice = forever ? -1 : static_cast<int>(std::min<std::uint64_t>(left, INT_MAX));
      pollfd watch{pidfd, POLLIN, 0};
      int ready = poll(&watch, 1, slice);
      if (ready > 0) break;
      if (ready < 0 && errno != EINTR) break;  // cannot wait: count as ended
    } else {
      // No process descriptor (an old kernel): look every millisecond.
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(child.process), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
          info.si_pid != 0)
        return true;
      if (forever || left > 0) sleepMilliseconds(1);
    }
    if (!forever && left == 0) {
      if (pidfd >= 0) close(pidfd);
      return false;
    }
  }
  close(pidfd);
  return true;
}

void terminate(Process& child, unsigned /*exitCode*/) {
  if (child.process == kNoHandle) return;
  kill(pidOf(child), SIGKILL);
  reapBlocking(pidOf(child));
  closeHandle(child.thread);
  child = Process{};
}

bool trackDescendants() { return prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0; }

void terminateTree(Process& child, unsigned /*exitCode*/) {
  // The caller has become the reaper of every orphan below it, so a process
  // of the tree whose parent dies comes to the caller and is found by the
  // next sweep. The sweep repeats until no process is left below the caller;
  // the child itself is reaped by it like any other.
  pid_t self = getpid();
  if (child.process != kNoHandle) kill(pidOf(child), SIGKILL);
  int idleSweeps = 0;
  for (;;) {
    std::vector<pid_t> tree = descendantsOf(self);
    if (tree.empty()) break;
    for (pid_t pid : tree) kill(pid, SIGKILL);
    bool reaped = false;
    for (pid_t pid : tree) {
      int status = 0;
      reaped |= waitpid(pid, &status, WNOHANG) > 0;
    }
    if (reaped) continue;
    // A process that cannot be killed (another user's) must not hold the
    // caller forever.
    if (++idleSweeps > 5000) break;
    sleepMilliseconds(1);
  }
  closeHandle(child.thread);
  child = Process{};
}

void release(Process& child) {
  closeHandle(child.thread);
  if (child.process != kNoHandle) {
    int status = 0;
    waitpid(pidOf(child), &status, WNOHANG);
  }
  child = Process{};
}

}  // namespace platform
