#include "supervisor_linux.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "bwrap_arguments.h"
#include "contestant_start_linux.h"
#include "io_linux.h"
#include "run_memory.h"
#include "sandbox_report.h"
#include "scratch_linux.h"
#include "watchdog_linux.h"

namespace judgesandbox {
namespace {

namespace report = sandboxreport;

// A new peak is written when it is a sixteenth, and at least this much,
// above the last one written: a few hundred records at most.
constexpr long long kPeakStepKib = 1024;

long long nowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void note(std::string_view key, long long value) { writeAll(kReportFd, report::record(key, value)); }
void note(std::string_view key, std::string_view value = {}) { writeAll(kReportFd, report::record(key, value)); }

long long ownCpuMicroseconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<long long>(used.tv_sec) * 1000000 + used.tv_nsec / 1000;
}

[[noreturn]] void failSandbox(const std::string& why) {
  note(report::kError, why);
  _exit(report::kSandboxFailure);
}

std::string signalName(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  const std::string number = "signal " + std::to_string(signal);
  return abbreviation ? "SIG" + std::string(abbreviation) + " (" + number + ")" : number;
}

// Keeps only what the supervisor needs once the contestant runs: reading
// its process files and ending its processes.
void keepOnlyWatchingCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  for (int capability : {CAP_KILL, CAP_SYS_PTRACE, CAP_DAC_READ_SEARCH}) {
    data[CAP_TO_INDEX(capability)].effective |= CAP_TO_MASK(capability);
    data[CAP_TO_INDEX(capability)].permitted |= CAP_TO_MASK(capability);
  }
  syscall(SYS_capset, &header, data);
}

class Supervisor {
 public:
  explicit Supervisor(const Options& options)
      : options_(options), watchdog_(options.isolated ? kScratchFolders : std::vector<std::string>{}) {
    if (options.memoryMb > 0 && options.isolated) limitBytes_ = options.memoryMb * runmemory::kMib;
    // The process's time so far is bwrap's, which made the namespaces in it.
    startCpuUs_ = ownCpuMicroseconds();
  }

  [[noreturn]] void run() {
    prepare();
    start();
    watch();
    endEverything();
    finish();
  }

 private:
  void prepare() {
    if (options_.isolated) {
      prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
      prctl(PR_SET_NAME, "judge-sandbox", 0, 0, 0);
      // bwrap has run this program (and copied the herd in, closing that
      // file itself).
      close(kOwnProgramFd);
      // In a user namespace (judge-all not as root), bwrap runs this program
      // in a namespace below the one that owns the mounts, where no mount
      // can be changed: the scratch folders' files are then only counted.
      const long long files = options_.scratchMb * runmemory::kMib / kScratchBytesPerFile;
      if (options_.user >= 0) {
        if (const std::string problem = boundScratchFiles(kScratchFolders, files); !problem.empty()) {
          failSandbox(problem);
        }
      }
    } else {
      // Orphans of the run come here, to be counted and ended.
      prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    }
    sigset_t childEnded;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childEnded, nullptr);
    childSignals_ = signalfd(-1, &childEnded, SFD_NONBLOCK | SFD_CLOEXEC);
    if (childSignals_ < 0) failSandbox("cannot watch for ended processes: " + errorText(errno));
    if (pipe2(stderrPipe_, O_CLOEXEC) != 0) failSandbox("cannot make the contestant's pipe: " + errorText(errno));
    cpu_set_t usable;
    if (sched_getaffinity(0, sizeof usable, &usable) == 0) cpus_ = CPU_COUNT(&usable);
  }

  void start() {
    const ContestantStart contestant(options_, stderrPipe_[1]);
    StartFailure failure;
    note(report::kStarted);
    contestant_ = contestant.start(failure);
    if (contestant_ < 0) failSandbox("cannot start the contestant's process: " + errorText(errno));
    close(stderrPipe_[1]);
    if (failure.step >= 0) {
      failSandbox(std::string(startStepName(failure.step)) + " " + options_.program[0] + ": " +
                  errorText(failure.error));
    }
    if (options_.isolated) keepOnlyWatchingCapabilities();
    nextScan_ = nowMicroseconds() + runmemory::kShortestScanMicroseconds;
  }

  // Until the contestant's process ends or the run goes over its limit.
  void watch() {
    while (!contestantStatus_ && !overLimit_) {
      const long long wait = std::max(0LL, nextScan_ - nowMicroseconds());
      const timespec timeout{static_cast<time_t>(wait / 1000000), static_cast<long>(wait % 1000000) * 1000};
      // The contestant's output is watched for its reader going away (an
      // error on a pipe's write end), which is noted before the end that
      // it may bring about (SIGPIPE).
      pollfd watched[3] = {{childSignals_, POLLIN, 0},
                           {outputClosed_ ? -1 : STDOUT_FILENO, 0, 0},
                           {stderrPipe_[0], POLLIN, 0}};
      if (ppoll(watched, 3, &timeout, nullptr) < 0 && errno != EINTR) {
        failSandbox("cannot wait for the contestant: " + errorText(errno));
      }
      if (watched[1].revents & (POLLERR | POLLHUP)) {
        outputClosed_ = true;
        note(report::kOutputClosed);
      }
      if (watched[2].revents != 0) takeStderr();
      if (watched[0].revents != 0) reap(false);
      if (nowMicroseconds() >= nextScan_) scan();
    }
  }

  // A count that tells the open files apart from time to time, a quicker
  // one in between; over the limit, the same again with shared pages shared
  // out, which decides.
  void scan() {
    const long long cpuBefore = ownCpuMicroseconds();
    const long long now = nowMicroseconds();
    Watchdog::Look look;
    look.files = now >= nextFilesCount_;
    if (look.files) nextFilesCount_ = now + runmemory::kFilesCountMicroseconds;
    long long total = watchdog_.count(look, limitBytes_);
    if (limitBytes_ && total > *limitBytes_) {
      look.sharedPages = true;
      total = watchdog_.count(look, limitBytes_);
    }
    ++scans_;
    watchdogCpuUs_ += ownCpuMicroseconds() - cpuBefore;
    notePeak(total / runmemory::kKib);
    if (limitBytes_ && total > *limitBytes_) {
      overLimit_ = true;
      note(report::kMemoryLimitKib, *limitBytes_ / runmemory::kKib);
      return;
    }
    const std::optional<long long> headroom =
        limitBytes_ ? std::optional<long long>(*limitBytes_ - total) : std::nullopt;
    nextScan_ = nowMicroseconds() + runmemory::nextScanMicroseconds(headroom, cpus_);
  }

  void notePeak(long long kib) {
    peakKib_ = std::max(peakKib_, kib);
    if (writtenPeakKib_ < 0 || peakKib_ >= writtenPeakKib_ + std::max(kPeakStepKib, writtenPeakKib_ / 16)) {
      note(report::kPeakKib, peakKib_);
      writtenPeakKib_ = peakKib_;
    }
  }

  // Reads what the contestant wrote on standard error: the first bytes go
  // to the file, the rest is counted.
  void takeStderr() {
    char chunk[16384];
    const ssize_t got = read(stderrPipe_[0], chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
      close(stderrPipe_[0]);
      stderrPipe_[0] = -1;
      return;
    }
    const long long kept = std::min<long long>(got, std::max(0LL, kKeptStderrBytes - stderrBytes_));
    if (kept > 0) writeAll(kStderrFileFd, std::string_view(chunk, static_cast<std::size_t>(kept)));
    stderrBytes_ += got;
  }

  // Reaps every ended process below; `blocking`: until none is left.
  void reap(bool blocking) {
    signalfd_siginfo ignored;
    while (read(childSignals_, &ignored, sizeof ignored) > 0) {
    }
    for (;;) {
      int status = 0;
      const pid_t pid = waitpid(-1, &status, blocking ? 0 : WNOHANG);
      if (pid < 0 && errno == EINTR) continue;
      if (pid <= 0) return;
      if (pid == contestant_) contestantStatus_ = status;
    }
  }

  // Nothing of the run outlives this: in the sandbox, everything in the
  // namespace but this process; without one, every process below it,
  // round after round until none is left.
  void endEverything() {
    if (options_.isolated) {
      kill(-1, SIGKILL);
    } else {
      for (int round = 0; round < 10000; ++round) {
        watchdog_.findProcesses();
        if (watchdog_.processes().empty()) break;
        for (pid_t pid : watchdog_.processes()) kill(pid, SIGKILL);
        reap(false);
        usleep(1000);
      }
    }
    reap(true);
    while (stderrPipe_[0] >= 0) takeStderr();
  }

  // The report's last records, in one write.
  [[noreturn]] void finish() {
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    // The largest resident size of any one process counts as well, for a
    // run too short to be counted.
    peakKib_ = std::max<long long>(peakKib_, children.ru_maxrss);
    std::string records;
    if (peakKib_ != writtenPeakKib_) records += report::record(report::kPeakKib, peakKib_);
    if (contestantStatus_ && WIFEXITED(*contestantStatus_)) {
      records += report::record(report::kExit, WEXITSTATUS(*contestantStatus_));
    } else if (contestantStatus_ && WIFSIGNALED(*contestantStatus_)) {
      records += report::record(report::kKilled, signalName(WTERMSIG(*contestantStatus_)));
    }
    records += report::record(report::kStderrBytes, stderrBytes_);
    records += report::record(report::kSupervisorCpuUs, ownCpuMicroseconds() - startCpuUs_);
    records += report::record(report::kWatchdogScans, scans_);
    records += report::record(report::kWatchdogCpuUs, watchdogCpuUs_);
    records += report::record(report::kEnd);
    writeAll(kReportFd, records);
    _exit(report::kSupervisorDone);
  }

  const Options& options_;
  Watchdog watchdog_;
  std::optional<long long> limitBytes_;
  int cpus_ = 1;
  int childSignals_ = -1;
  int stderrPipe_[2] = {-1, -1};
  pid_t contestant_ = -1;
  std::optional<int> contestantStatus_;
  bool overLimit_ = false;
  bool outputClosed_ = false;
  long long nextScan_ = 0;
  long long nextFilesCount_ = 0;
  long long scans_ = 0;
  long long watchdogCpuUs_ = 0;
  long long peakKib_ = 0;
  long long writtenPeakKib_ = -1;
  long long stderrBytes_ = 0;
  long long startCpuUs_ = 0;
};

}  // namespace

void supervise(const Options& options) { Supervisor(options).run(); }

}  // namespace judgesandbox
