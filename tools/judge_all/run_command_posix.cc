#include "run_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace judgeall {
namespace {

// The process groups of the runs under way, one slot per run (0 = free),
// for the interrupt handler: it may use nothing but lock-free atomics.
std::array<std::atomic<pid_t>, 128> runningGroups{};

void rememberGroup(pid_t group) {
  for (auto& slot : runningGroups) {
    pid_t expected = 0;
    if (slot.compare_exchange_strong(expected, group)) return;
  }
}

void forgetGroup(pid_t group) {
  for (auto& slot : runningGroups) {
    pid_t expected = group;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

extern "C" void endRunsAndDie(int signalNumber) {
  for (auto& slot : runningGroups) {
    const pid_t group = slot.load();
    if (group > 0) kill(-group, SIGKILL);
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Between fork and exec only async-signal-safe calls are made: other
// threads may be running judge-all's other herds.
[[noreturn]] void failInChild(int reportFd) {
  const int error = errno;
  (void)!write(reportFd, &error, sizeof error);
  _exit(127);
}

[[noreturn]] void startChild(char* const* argv, const char* workDir, const char* outputFile,
                             const char* errorFile, int reportFd) {
  setpgid(0, 0);
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(errorFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0) failInChild(reportFd);
  if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) failInChild(reportFd);
  if (chdir(workDir) != 0) failInChild(reportFd);
  execv(argv[0], argv);
  failInChild(reportFd);
}

// The child's exec failure, if any, as an errno value; 0 once it has run.
int startFailure(int reportFd) {
  int error = 0;
  ssize_t got;
  do got = read(reportFd, &error, sizeof error); while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

bool hasExited(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves the child a zombie, so its process group id stays
  // reserved until the group has been ended below.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

}  // namespace

CommandOutcome runCommand(const CommandRequest& request) {
  std::vector<char*> argv;
  for (const auto& arg : request.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::string workDir = request.workDir.string();
  const std::string outputFile = request.outputFile.string();
  const std::string errorFile = request.errorFile.string();

  CommandOutcome outcome;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    outcome.startError = std::strerror(errno);
    return outcome;
  }
  const pid_t pid = fork();
  if (pid == 0) startChild(argv.data(), workDir.c_str(), outputFile.c_str(), errorFile.c_str(), report[1]);
  close(report[1]);
  if (pid < 0) {
    outcome.startError = std::strerror(errno);
    close(report[0]);
    return outcome;
  }
  setpgid(pid, pid);
  rememberGroup(pid);
  const int failure = startFailure(report[0]);
  close(report[0]);
  outcome.started = failure == 0;
  if (!outcome.started) outcome.startError = std::strerror(failure);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.capMs);
  while (!hasExited(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      outcome.killedAtCap = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(-pid, SIGKILL);  // the program, if still there, and all it left behind
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  forgetGroup(pid);
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  return outcome;
}

void endRunsOnInterrupt() {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, endRunsAndDie);
}

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::filesystem::path ownProgramFolder(const char* argv0) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.parent_path();
  return std::filesystem::absolute(argv0).parent_path();
}

std::string programFileName(const std::string& name) { return name; }

bool isRunnable(const std::filesystem::path& file) {
  struct stat info{};
  return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0;
}

}  // namespace judgeall
