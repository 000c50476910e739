// judge-sandbox on Linux: runs one contestant in its sandbox. relay starts
// it as the contestant's command line (sandbox_options.h has its options):
//
//   judge-sandbox                          the outer step, in the run's folder:
//     bwrap <namespaces, folders> --       opens the report, the file of the
//       /proc/self/fd/6 --supervise ...    contestant's standard error and
//         <contestant>                     the herd there, hands them on as
//                                          open files (io_linux.h) and
//                                          becomes bwrap
//
// bwrap adds its own status records to the report, the last one with the
// supervisor's status, so that a supervisor ended by anything but the
// run's end shows (sandbox_report.h); when the relay or the runner ends
// the run, bwrap goes first and the sandbox with it (--die-with-parent).
// The outer step also puts the bytes of --stdin-prefix before everything
// else on the contestant's standard input, by writing them into that very
// pipe before the contestant starts.
//
// Inside, judge-sandbox itself is the first process of the namespaces:
// bwrap runs it through the open file, so that no path of the judge's
// machine is bound into the sandbox, and it wipes its arguments at once.
// It is the supervisor of supervisor_linux.h.
//
// A failure of the sandbox goes into the report (an "error" record, bwrap's
// own messages as lines of their own) and never onto the contestant's
// output; only when the report itself cannot be opened is the failure one
// line beginning with "judge-sandbox: " on standard error. Status 125 is a
// failure of the sandbox.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "bwrap_arguments.h"
#include "program_lookup.h"
#include "io_linux.h"
#include "sandbox_report.h"
#include "supervisor_linux.h"

namespace {

using namespace judgesandbox;
namespace report = sandboxreport;

constexpr const char* kSuperviseMode = "--supervise";
// What the supervisor is given for a file that it takes as an open one.
constexpr const char* kInheritedFile = "inherited";

[[noreturn]] void fail(const std::string& why) {
  writeAll(kReportFd, report::record(report::kError, why));
  _exit(report::kSandboxFailure);
}

// Opens `path` and puts it at `target`, closed on exec.
void openAt(const std::string& path, int flags, int target, const char* what) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) fail(std::string("cannot open ") + what + " " + path + ": " + errorText(errno));
  if (fd != target) {
    if (dup3(fd, target, O_CLOEXEC) < 0) fail(std::string("cannot place ") + what + ": " + errorText(errno));
    close(fd);
  }
}

// Writes the prefix's bytes into the pipe of this process's standard
// input, ahead of anything the relay sends: the relay writes there only
// after the contestant's first line.
void writeStdinPrefix(const std::string& path) {
  std::string bytes;
  bool whole = false;
  if (!readFile(path.c_str(), bytes, kMaxStdinPrefixBytes, &whole)) {
    fail("cannot open the standard input's prefix " + path + ": " + errorText(errno));
  }
  if (!whole) fail("the standard input's prefix " + path + " is larger than 1 MiB");
  struct stat input {};
  if (fstat(STDIN_FILENO, &input) != 0 || !S_ISFIFO(input.st_mode)) {
    fail("the contestant's standard input is no pipe, so it takes no prefix");
  }
  const int pipe = open("/proc/self/fd/0", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (pipe < 0) fail("cannot write into the contestant's standard input: " + errorText(errno));
  if (static_cast<long long>(bytes.size()) > fcntl(pipe, F_GETPIPE_SZ)) {
    fcntl(pipe, F_SETPIPE_SZ, static_cast<int>(bytes.size()));
  }
  if (!writeAll(pipe, bytes)) fail("cannot write the prefix into the contestant's standard input: " + errorText(errno));
  close(pipe);
}

// The supervisor's command line: its options, without the paths of the
// judge's files, which it takes as open files.
std::vector<std::string> supervisorArguments(const Options& options) {
  Options inside = options;
  inside.reportFile = inside.stderrFile = kInheritedFile;
  inside.herdFile = options.herdFile.empty() ? "" : kInheritedFile;
  inside.stdinPrefixFile.clear();
  inside.exposed.clear();
  inside.hidden.clear();
  std::vector<std::string> words = {"/proc/self/fd/" + std::to_string(kOwnProgramFd), kSuperviseMode};
  for (const std::string& word : optionArguments(inside)) words.push_back(word);
  return words;
}

int outerStep(const Options& options) {
  const int report = open(options.reportFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (report < 0) {
    std::fprintf(stderr, "judge-sandbox: cannot open the report %s: %s\n", options.reportFile.c_str(),
                 std::strerror(errno));
    return report::kSandboxFailure;
  }
  if (report != kReportFd) {
    if (dup3(report, kReportFd, O_CLOEXEC) < 0) return report::kSandboxFailure;
    close(report);
  }
  openAt(options.stderrFile, O_WRONLY | O_CREAT | O_TRUNC, kStderrFileFd, "the file of standard error");
  if (!options.herdFile.empty()) openAt(options.herdFile, O_RDONLY, kHerdFd, "the herd");
  if (!options.stdinPrefixFile.empty()) writeStdinPrefix(options.stdinPrefixFile);
  if (!options.isolated) supervise(options);

  const bool root = geteuid() == 0;
  if (root && options.user < 0) fail("as root, --user must give the run a user of its own");
  if (!root && options.user >= 0) fail("--user needs root");
  std::string bwrap;
  int lookupError = 0;
  if (!platform::findProgram("bwrap", bwrap, lookupError))
    fail("the sandbox needs bwrap: install the package bubblewrap");
  openAt("/proc/self/exe", O_RDONLY, kOwnProgramFd, "judge-sandbox itself");
  // bwrap closes its status file in the sandbox: it gets one of its own.
  if (dup3(kReportFd, kBwrapStatusFd, 0) < 0) fail("cannot place bwrap's status file: " + errorText(errno));
  std::vector<std::string> words = bwrapArguments(bwrap, options, root, javaOptionsFor(options.memoryMb));
  for (const std::string& word : supervisorArguments(options)) words.push_back(word);
  for (int fd : {kReportFd, kStderrFileFd, kHerdFd, kOwnProgramFd}) fcntl(fd, F_SETFD, 0);
  // bwrap's own messages go into the report, never to the contestant's
  // output.
  dup2(kReportFd, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  fail("cannot run " + bwrap + ": " + errorText(errno));
}

// Leaves nothing of the supervisor's command line in the process's
// arguments, which every process of the namespace can read.
void wipeArguments(int argc, char** argv) {
  char* start = argv[0];
  char* end = argv[argc - 1] + std::strlen(argv[argc - 1]);
  std::memset(start, 0, static_cast<std::size_t>(end - start));
  const char name[] = "judge-sandbox";
  if (end - start >= static_cast<long>(sizeof name)) std::memcpy(start, name, sizeof name);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const bool supervising = !arguments.empty() && arguments[0] == kSuperviseMode;
  if (supervising) arguments.erase(arguments.begin());
  Options options;
  try {
    options = parseOptions(arguments);
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "judge-sandbox: %s\n(see man judge-sandbox)\n", error.what());
    return report::kSandboxFailure;
  }
  if (supervising) {
    wipeArguments(argc, argv);
    supervise(options);
  }
  return outerStep(options);
}
