// judge-sandbox: the last step into a contestant's sandbox on Linux. bwrap
// runs it inside the namespaces that it made:
//
//   judge-sandbox [--user ID] --processes N --file-mb N --memory-mb N -- PROGRAM ARG...
//
// It sets the run's limits as rlimits (processes and threads of the user,
// the size of one file, no core files and, unless N is 0, the address space
// of each process). Given --user (judge-all as root), it empties the
// bounding and ambient capability sets, becomes that user without groups,
// empties its remaining capability sets and asks to be killed when its
// parent goes (a change of user clears that request). It forbids new
// privileges and execs PROGRAM: a path, or a bare name looked up along
// PATH; never through a shell. One small static program does what setpriv
// and prlimit did in two dynamically linked ones, which halves the
// sandbox's start.
//
// A failure of its own is one line beginning with "judge-sandbox: " on
// standard error, where the contestant would speak first, and exit status
// 125, so that judge-all tells it from the contestant's fault.
#include <grp.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kSandboxFailure = 125;

// Ends at once, without the exit handlers of the C library (nor a
// sanitizer's, which could not do its work without rights).
[[noreturn]] void endWithFailure() {
  std::fflush(stderr);
  _exit(kSandboxFailure);
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "judge-sandbox: %s: %s\n", what.c_str(), std::strerror(errno));
  endWithFailure();
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "judge-sandbox: usage: judge-sandbox [--user ID] --processes N --file-mb N "
               "--memory-mb N -- PROGRAM ARG...\n");
  endWithFailure();
}

struct Settings {
  long user = -1;
  long processes = -1;
  long fileMb = -1;
  long memoryMb = -1;
  char** program = nullptr;
};

long number(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0) usage();
  return value;
}

Settings parse(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--") {
      if (i + 1 >= argc) usage();
      settings.program = argv + i + 1;
      break;
    }
    if (i + 1 >= argc) usage();
    const long value = number(argv[++i]);
    if (option == "--user") settings.user = value;
    else if (option == "--processes") settings.processes = value;
    else if (option == "--file-mb") settings.fileMb = value;
    else if (option == "--memory-mb") settings.memoryMb = value;
    else usage();
  }
  if (settings.program == nullptr || settings.processes < 0 || settings.fileMb < 0 || settings.memoryMb < 0) {
    usage();
  }
  return settings;
}

void limit(int resource, rlim_t value, const char* what) {
  const rlimit both{value, value};
  if (setrlimit(resource, &both) != 0) fail(std::string("cannot limit ") + what);
}

void setLimits(const Settings& settings) {
  constexpr rlim_t kMiB = 1024 * 1024;
  limit(RLIMIT_NPROC, static_cast<rlim_t>(settings.processes), "the processes");
  limit(RLIMIT_FSIZE, static_cast<rlim_t>(settings.fileMb) * kMiB, "the file size");
  limit(RLIMIT_CORE, 0, "core files");
  if (settings.memoryMb > 0) limit(RLIMIT_AS, static_cast<rlim_t>(settings.memoryMb) * kMiB, "the memory");
}

void emptyCapabilitySets() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capset, &header, data) != 0) fail("cannot drop the capabilities");
}

void becomeUser(long id) {
  // Emptying the bounding set needs a capability that the change of user
  // takes away, so it comes first.
  for (int capability = 0; capability <= CAP_LAST_CAP; ++capability) {
    if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) fail("cannot drop the capabilities");
  }
  if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) {
    fail("cannot drop the ambient capabilities");
  }
  const auto user = static_cast<uid_t>(id);
  const auto group = static_cast<gid_t>(id);
  if (setgroups(0, nullptr) != 0) fail("cannot leave the groups");
  if (setresgid(group, group, group) != 0) fail("cannot change the group");
  if (setresuid(user, user, user) != 0) fail("cannot change the user");
  emptyCapabilitySets();
  if (prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) fail("cannot ask to end with the sandbox");
}

// PROGRAM itself when it names a folder, else the first runnable file of
// that name along PATH.
std::string programPath(const char* program) {
  if (std::strchr(program, '/') != nullptr) return program;
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t from = 0;
  while (from <= folders.size()) {
    std::size_t end = folders.find(':', from);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > from ? folders.substr(from, end - from) : ".";
    const std::string candidate = folder + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    from = end + 1;
  }
  errno = ENOENT;
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const Settings settings = parse(argc, argv);
  setLimits(settings);
  if (settings.user >= 0) becomeUser(settings.user);
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) fail("cannot forbid new privileges");
  const std::string program = programPath(settings.program[0]);
  if (!program.empty()) execv(program.c_str(), settings.program);
  fail(std::string("cannot run ") + settings.program[0]);
}
