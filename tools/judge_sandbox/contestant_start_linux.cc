#include "contestant_start_linux.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "bwrap_arguments.h"
#include "program_lookup.h"
#include "syscall_filter_linux.h"

namespace judgesandbox {
namespace {

enum Step { kStandardError, kFolder, kPriority, kLimits, kCapabilities, kUser, kNoNewPrivileges, kFilter, kProgram };
const char* const kStepNames[] = {"cannot give it its standard error", "cannot enter its folder",
                                  "cannot reset its priority",         "cannot set its limits",
                                  "cannot drop its capabilities",      "cannot make it its own user",
                                  "cannot forbid new privileges",      "cannot load its system call filter",
                                  "cannot run the program"};

[[noreturn]] void failAt(StartFailure& failure, Step step) {
  failure.error = errno;
  failure.step = step;
  _exit(127);
}

bool limit(int resource, long long value) {
  const rlimit both{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  return setrlimit(resource, &both) == 0;
}

bool setLimits(const Options& options) {
  constexpr long long kMiB = 1024 * 1024;
  // The memory limit bounds what one process may write to, not what it
  // reserves (a runtime's unused address space): the watchdog counts the
  // whole run.
  return limit(RLIMIT_NPROC, options.processes) && limit(RLIMIT_FSIZE, options.fileMb * kMiB) &&
         limit(RLIMIT_CORE, 0) && limit(RLIMIT_NOFILE, options.openFiles) &&
         (options.memoryMb == 0 || limit(RLIMIT_DATA, options.memoryMb * kMiB));
}

// Empties the bounding and ambient sets; needs CAP_SETPCAP, so it comes
// before a change of user takes that away.
bool dropBoundingSet() {
  for (int capability = 0; capability <= CAP_LAST_CAP; ++capability) {
    if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno != EINVAL) return false;
  }
  return prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0 || errno == EINVAL;
}

bool emptyCapabilitySets() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  return syscall(SYS_capset, &header, data) == 0;
}

bool becomeUser(long long id) {
  const auto user = static_cast<uid_t>(id);
  const auto group = static_cast<gid_t>(id);
  return setgroups(0, nullptr) == 0 && setresgid(group, group, group) == 0 && setresuid(user, user, user) == 0;
}

void restoreSignals() {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
}

}  // namespace

const char* startStepName(int step) {
  return step >= 0 && step < static_cast<int>(std::size(kStepNames)) ? kStepNames[step] : "cannot start";
}

ContestantStart::ContestantStart(const Options& options, int stderrPipe)
    : options_(options), stderrPipe_(stderrPipe) {
  // Looked up here, in the supervisor, so that the child only execs; a
  // name that is found nowhere leaves the reason for the child to report.
  if (!platform::findProgram(options.program[0], program_, lookupError_)) program_.clear();
  for (const std::string& word : options.program) argv_.push_back(const_cast<char*>(word.c_str()));
  argv_.push_back(nullptr);
}

pid_t ContestantStart::start(StartFailure& failure) const {
  const pid_t pid = vfork();
  if (pid == 0) becomeContestant(failure);
  return pid;
}

void ContestantStart::becomeContestant(StartFailure& failure) const {
  restoreSignals();
  if (dup2(stderrPipe_, STDERR_FILENO) < 0) failAt(failure, kStandardError);
  // Nothing of the supervisor's reaches the program.
  syscall(SYS_close_range, 3, ~0U, CLOSE_RANGE_CLOEXEC);
  if (options_.isolated && chdir(kWorkingFolder) != 0) failAt(failure, kFolder);
  // runtimer raises its child's priority; the contestant runs at the normal
  // one.
  if (setpriority(PRIO_PROCESS, 0, 0) != 0) failAt(failure, kPriority);
  if (options_.isolated) {
    if (!setLimits(options_)) failAt(failure, kLimits);
    if (!dropBoundingSet()) failAt(failure, kCapabilities);
    if (options_.user >= 0 && !becomeUser(options_.user)) failAt(failure, kUser);
    if (!emptyCapabilitySets()) failAt(failure, kCapabilities);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) failAt(failure, kNoNewPrivileges);
    if (!loadSyscallFilter()) failAt(failure, kFilter);
  }
  errno = lookupError_;
  if (!program_.empty()) execv(program_.c_str(), argv_.data());
  failAt(failure, kProgram);
}

}  // namespace judgesandbox
