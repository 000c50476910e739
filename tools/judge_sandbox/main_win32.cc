// judge-sandbox: runs one contestant in its sandbox on Windows, where
// judge-all has no bubblewrap. relay starts it as its first child, with
// the options of sandbox_options.h:
//
//   judge-sandbox --report FILE --stderr FILE --folder DIR [--herd FILE]
//                 [--stdin-prefix FILE] [--memory-mb N] [--processes N]
//                 -- PROGRAM ARG...
//
// The contestant gets DIR as its own working folder (made if need be) with a
// read-only copy of the herd as guess.in (with --herd), and TEMP and TMP
// pointing there;
// it runs in a job that limits the memory of the whole job (unless N is 0)
// and the number of processes, takes away the desktop, the clipboard and
// the handles of other programs' windows, and ends everything in it when
// this program ends; and, where the system allows it, with a token without
// privileges, without the Administrators group and at low integrity, so
// that it cannot write the grader's folder (whose files are also hidden
// from reading), nor any other file of the judge. Its standard input and
// output are this program's (with --stdin-prefix, its input is a pipe that
// this program fills with the prefix's bytes and then with its own input); its standard error goes into a pipe of which
// the first 64 KiB are kept in the --stderr file and the rest counted.
//
// The report (sandbox_report.h) is the same as on Linux: the job's peak
// memory as the run goes, "memory-limit-kib" when the job met its limit
// (the allocation then fails and the run is ended), the contestant's exit
// code or exception, its standard error's size. A failure of the sandbox
// itself is an error record, and only when the report cannot be opened a
// line beginning with "judge-sandbox: " on standard error; status 125.
//
// --no-isolation runs the contestant as this program runs, in its folder,
// in a job without limits, for the same report. --user is refused here; the other Linux options (--expose, --hide, --file-mb,
// --scratch-mb, --open-files) are taken and have no effect.
//
//   judge-sandbox --probe
//
// checks, in the current folder, which protections this system really
// enforces, and prints one line for each that it does not.
#include <aclapi.h>
#include <psapi.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "command_line.h"
#include "process_win32.h"
#include "sandbox_options.h"
#include "sandbox_report.h"

namespace {

using judgesandbox::Options;
namespace report = sandboxreport;

using report::kSandboxFailure;
constexpr long long kKeptStderrBytes = 64 * 1024;
// How often the job's peak memory is written while the contestant runs.
constexpr DWORD kPeakEveryMs = 50;

HANDLE reportFile = INVALID_HANDLE_VALUE;

void note(const std::string& record) {
  DWORD written = 0;
  if (reportFile != INVALID_HANDLE_VALUE) {
    WriteFile(reportFile, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
  }
}

[[noreturn]] void failSandbox(const std::string& why) {
  if (reportFile != INVALID_HANDLE_VALUE) {
    note(report::record(report::kError, why));
  } else {
    std::fprintf(stderr, "judge-sandbox: %s\n", why.c_str());
    std::fflush(stderr);
  }
  ExitProcess(kSandboxFailure);
}

[[noreturn]] void failSandbox(const std::string& what, DWORD error) {
  failSandbox(what + ": " + platform::systemMessage(error));
}

HANDLE createFile(const std::string& path, DWORD access) {
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Gives `path` the mandatory label of `sddl` (an SACL in SDDL form),
// inherited by what is made in it. False where the system refuses.
bool label(const std::string& path, const char* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
    return false;
  }
  BOOL present = FALSE, defaulted = FALSE;
  PACL sacl = nullptr;
  bool labelled = GetSecurityDescriptorSacl(descriptor, &present, &sacl, &defaulted) &&
                  SetNamedSecurityInfoA(const_cast<char*>(path.c_str()), SE_FILE_OBJECT,
                                        LABEL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                        sacl) == ERROR_SUCCESS;
  LocalFree(descriptor);
  return labelled;
}

// Low integrity, inherited: the contestant may write here.
constexpr const char* kLowFolder = "S:(ML;OICI;NW;;;LW)";
// Medium integrity, not writable from below.
constexpr const char* kReadOnlyFile = "S:(ML;;NW;;;ME)";
// Medium integrity, neither writable nor readable from below: the grader's
// folder, its files and every file made in it later.
constexpr const char* kGraderFolder = "S:(ML;OICI;NWNR;;;ME)";

void prepareFolder(const Options& options) {
  if (!CreateDirectoryA(options.folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    failSandbox("cannot make the folder " + options.folder, GetLastError());
  }
  // Where labels are refused, the contestant keeps the judge's integrity
  // level (its token could not be lowered either); --probe says so. The
  // herd is read-only by its label, not by its attribute, so that judge-all
  // can remove it with the run's folders.
  label(options.folder, kLowFolder);
  if (!options.herdFile.empty()) {
    const std::string guess = options.folder + "\\guess.in";
    if (!CopyFileA(options.herdFile.c_str(), guess.c_str(), FALSE)) {
      failSandbox("cannot copy the herd to " + guess, GetLastError());
    }
    label(guess, kReadOnlyFile);
  }
  label(".", kGraderFolder);
  SetEnvironmentVariableA("TEMP", options.folder.c_str());
  SetEnvironmentVariableA("TMP", options.folder.c_str());
}

// The job and the port on which it tells of its memory limit.
struct Job {
  HANDLE handle = nullptr;
  HANDLE port = nullptr;
};

Job makeJob(const Options& options) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  if (options.isolated) {
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
    limits.BasicLimitInformation.ActiveProcessLimit = static_cast<DWORD>(options.processes);
    // A memory limit of 0 is none (judge-all's --memory-limit 0).
    if (options.memoryMb > 0) {
      limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_JOB_MEMORY;
      const unsigned long long bytes = static_cast<unsigned long long>(options.memoryMb) << 20;
      limits.JobMemoryLimit = static_cast<SIZE_T>(bytes > SIZE_MAX ? SIZE_MAX : bytes);
    }
  }
  Job job;
  job.handle = platform::makeChildJob(limits);
  if (job.handle == nullptr) failSandbox("cannot make the job of the contestant", GetLastError());
  if (options.isolated) {
    JOBOBJECT_BASIC_UI_RESTRICTIONS ui{JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS |
                                       JOB_OBJECT_UILIMIT_EXITWINDOWS | JOB_OBJECT_UILIMIT_GLOBALATOMS |
                                       JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD |
                                       JOB_OBJECT_UILIMIT_WRITECLIPBOARD |
                                       JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS};
    if (!SetInformationJobObject(job.handle, JobObjectBasicUIRestrictions, &ui, sizeof ui)) {
      failSandbox("cannot limit the contestant's job", GetLastError());
    }
  }
  // Without the port the run goes on, only without its memory limit's
  // verdict (the allocation still fails).
  job.port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{job.handle, job.port};
  if (job.port != nullptr) {
    SetInformationJobObject(job.handle, JobObjectAssociateCompletionPortInformation, &association,
                            sizeof association);
  }
  return job;
}

// Whether the job has met its memory limit since the last look.
bool metMemoryLimit(const Job& job) {
  DWORD message = 0;
  ULONG_PTR key = 0;
  LPOVERLAPPED detail = nullptr;
  bool met = false;
  while (job.port != nullptr && GetQueuedCompletionStatus(job.port, &message, &key, &detail, 0)) {
    met = met || message == JOB_OBJECT_MSG_JOB_MEMORY_LIMIT;
  }
  return met;
}

// The most memory the job committed at once; where the system keeps no
// such figure for a job (wine), the contestant's own process's.
long long peakKib(const Job& job, HANDLE contestant) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION figures{};
  unsigned long long bytes = 0;
  if (QueryInformationJobObject(job.handle, JobObjectExtendedLimitInformation, &figures, sizeof figures, nullptr)) {
    bytes = figures.PeakJobMemoryUsed;
  }
  PROCESS_MEMORY_COUNTERS own{};
  if (bytes == 0 && GetProcessMemoryInfo(contestant, &own, sizeof own)) bytes = own.PeakPagefileUsage;
  return static_cast<long long>(bytes / 1024);
}

// This program's token less every privilege and the Administrators group,
// at low integrity. Null where the system offers no such token: the
// contestant then runs with the judge's rights (--probe says so).
HANDLE lowRightsToken() {
  HANDLE own = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(),
                        TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_QUERY | TOKEN_ADJUST_DEFAULT,
                        &own)) {
    return nullptr;
  }
  BYTE adminsSid[SECURITY_MAX_SID_SIZE];
  DWORD adminsSize = sizeof adminsSid;
  SID_AND_ATTRIBUTES disabled{};
  DWORD disabledCount = 0;
  if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, adminsSid, &adminsSize)) {
    disabled.Sid = adminsSid;
    disabledCount = 1;
  }
  HANDLE restricted = nullptr;
  BOOL made = CreateRestrictedToken(own, DISABLE_MAX_PRIVILEGE, disabledCount, &disabled, 0, nullptr,
                                    0, nullptr, &restricted);
  CloseHandle(own);
  if (!made) return nullptr;
  BYTE lowSid[SECURITY_MAX_SID_SIZE];
  DWORD lowSize = sizeof lowSid;
  TOKEN_MANDATORY_LABEL low{};
  low.Label.Attributes = SE_GROUP_INTEGRITY;
  low.Label.Sid = lowSid;
  if (!CreateWellKnownSid(WinLowLabelSid, nullptr, lowSid, &lowSize) ||
      !SetTokenInformation(restricted, TokenIntegrityLevel, &low, sizeof low + lowSize)) {
    CloseHandle(restricted);
    return nullptr;
  }
  return restricted;
}

// Status codes of the system's own (ntstatus.h) that a C runtime ends a
// process with.
constexpr DWORD kHeapCorruption = 0xC0000374;
constexpr DWORD kStackBufferOverrun = 0xC0000409;

// How a process that ended with `code` ended: an exception's code (the job
// ends a process at an unhandled exception with its code), or an exit.
std::string exceptionName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return " (access violation)";
    case EXCEPTION_STACK_OVERFLOW: return " (stack overflow)";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return " (integer division by zero)";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return " (illegal instruction)";
    case kHeapCorruption: return " (heap corruption)";
    case kStackBufferOverrun: return " (stack buffer overrun)";
    default: return "";
  }
}

std::string endRecord(DWORD code) {
  if (code < 0xC0000000u) return report::record(report::kExit, static_cast<long long>(code));
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
  return report::record(report::kKilled, "exception " + std::string(hex) + exceptionName(code));
}

// Reads the contestant's standard error until every writer has gone: the
// first bytes go to the file, the rest is counted.
class StderrTaker {
 public:
  StderrTaker(HANDLE pipe, HANDLE file) : pipe_(pipe), file_(file), thread_([this] { take(); }) {}
  long long finish() {
    thread_.join();
    return bytes_;
  }

 private:
  void take() {
    char chunk[16384];
    DWORD got = 0;
    while (ReadFile(pipe_, chunk, sizeof chunk, &got, nullptr)) {
      const long long kept = std::min<long long>(got, std::max(0LL, kKeptStderrBytes - bytes_));
      DWORD written = 0;
      if (kept > 0) WriteFile(file_, chunk, static_cast<DWORD>(kept), &written, nullptr);
      bytes_ += got;
    }
    CloseHandle(pipe_);
  }

  HANDLE pipe_, file_;
  std::atomic<long long> bytes_{0};
  std::thread thread_;
};

// The contestant's standard input when it takes a prefix: a pipe that a
// thread fills with the prefix's bytes, then with this program's own input
// as it comes, and closes at its end, so that the contestant sees the
// relay's end of its input as on Linux.
class PrefixedInput {
 public:
  explicit PrefixedInput(const std::string& prefixFile) {
    if (!readPrefix(prefixFile)) return;
    if (!CreatePipe(&read_, &write_, nullptr, 0)) {
      failSandbox("cannot make the contestant's standard input", GetLastError());
    }
    std::thread([write = write_, prefix = std::move(prefix_)] {
      const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
      bool open = writeAll(write, prefix.data(), prefix.size());
      char chunk[4096];
      DWORD got = 0;
      while (open && ReadFile(input, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        open = writeAll(write, chunk, got);
      }
      CloseHandle(write);
    }).detach();
  }
  // The pipe's end for the contestant; null without a prefix.
  HANDLE contestantEnd() const { return read_; }
  // Once the contestant holds its end, this program's copy goes.
  void started() {
    if (read_ != nullptr) CloseHandle(read_);
    read_ = nullptr;
  }

 private:
  bool readPrefix(const std::string& prefixFile) {
    if (prefixFile.empty()) return false;
    const HANDLE file = CreateFileA(prefixFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) failSandbox("cannot open the standard input's prefix " + prefixFile, GetLastError());
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0 && prefix_.size() <= judgesandbox::kMaxStdinPrefixBytes) {
      prefix_.append(chunk, got);
    }
    CloseHandle(file);
    if (prefix_.size() > judgesandbox::kMaxStdinPrefixBytes) failSandbox("the standard input's prefix " + prefixFile + " is larger than 1 MiB");
    return true;
  }
  static bool writeAll(HANDLE pipe, const char* bytes, std::size_t size) {
    while (size > 0) {
      DWORD written = 0;
      if (!WriteFile(pipe, bytes, static_cast<DWORD>(std::min<std::size_t>(size, 65536)), &written, nullptr)) return false;
      bytes += written;
      size -= written;
    }
    return true;
  }

  std::string prefix_;
  HANDLE read_ = nullptr, write_ = nullptr;
};

long long ownCpuMicroseconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto ticks = [](const FILETIME& t) { return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return (ticks(kernel) + ticks(user)) / 10;
}

// Runs the contestant in its sandbox; its report goes to `reportFile`.
int runContestant(const Options& options) {
  platform::suppressErrorDialogs();
  const HANDLE stderrFile = createFile(options.stderrFile, GENERIC_WRITE);
  if (stderrFile == INVALID_HANDLE_VALUE) failSandbox("cannot open " + options.stderrFile, GetLastError());
  if (options.isolated) prepareFolder(options);
  const Job job = makeJob(options);
  HANDLE stderrRead = nullptr, stderrWrite = nullptr;
  if (!CreatePipe(&stderrRead, &stderrWrite, nullptr, 0)) {
    failSandbox("cannot make the contestant's standard error", GetLastError());
  }
  PrefixedInput input(options.stdinPrefixFile);
  PROCESS_INFORMATION info{};
  platform::ChildStart how;
  how.input = input.contestantEnd();
  how.error = stderrWrite;
  how.token = options.isolated ? lowRightsToken() : nullptr;
  how.folder = options.isolated ? options.folder.c_str() : nullptr;
  const std::string what = "cannot start \"" + options.program[0] + "\"";
  note(report::record(report::kStarted));
  if (DWORD error = platform::createSuspended(platform::joinCommandLine(options.program), how, info)) failSandbox(what, error);
  if (DWORD error = platform::putInJob(job.handle, info)) failSandbox(what + " in its job", error);
  CloseHandle(stderrWrite);
  input.started();
  StderrTaker stderrTaker(stderrRead, stderrFile);
  if (ResumeThread(info.hThread) == static_cast<DWORD>(-1)) failSandbox(what, GetLastError());

  long long written = -1;
  bool overLimit = false;
  for (bool ended = false; !ended && !overLimit;) {
    ended = WaitForSingleObject(info.hProcess, written < 0 ? 0 : kPeakEveryMs) == WAIT_OBJECT_0;
    overLimit = metMemoryLimit(job);
    const long long peak = peakKib(job, info.hProcess);
    if (peak > written) note(report::record(report::kPeakKib, written = peak));
  }
  if (overLimit) note(report::record(report::kMemoryLimitKib, options.memoryMb * 1024));
  // Whatever the contestant left ends with it.
  TerminateJobObject(job.handle, 1);
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  note(endRecord(code));
  note(report::record(report::kStderrBytes, stderrTaker.finish()));
  note(report::record(report::kSupervisorCpuUs, ownCpuMicroseconds()));
  note(report::record(report::kEnd));
  return 0;
}

// ---- --probe --------------------------------------------------------------

constexpr unsigned kProbeMemoryMb = 64;
constexpr unsigned kProbeProcesses = 3;

DWORD ownIntegrity() {
  HANDLE token = nullptr;
  BYTE buffer[256];
  DWORD size = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
  bool known = GetTokenInformation(token, TokenIntegrityLevel, buffer, sizeof buffer, &size);
  CloseHandle(token);
  if (!known) return 0;
  PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
  return *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1);
}

std::string ownPath() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

// Inside the probe's sandbox: tries what a contestant must not do and
// prints a line for each that works.
int probeInside(const std::string& graderFile) {
  if (ownIntegrity() > SECURITY_MANDATORY_LOW_RID) {
    std::printf("the contestant keeps the judge's integrity level and rights\n");
  }
  HANDLE grader = CreateFileA(graderFile.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (grader != INVALID_HANDLE_VALUE) {
    CloseHandle(grader);
    std::printf("the contestant can write the grader's files\n");
  }
  if (VirtualAlloc(nullptr, SIZE_T{4 * kProbeMemoryMb} << 20, MEM_COMMIT, PAGE_READWRITE) != nullptr) {
    std::printf("the memory limit is not enforced\n");
  }
  std::vector<HANDLE> started;
  for (unsigned i = 0; i < kProbeProcesses + 2; ++i) {
    std::string line = platform::quoteArgument(ownPath()) + " --probe-idle";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      CloseHandle(info.hThread);
      started.push_back(info.hProcess);
    }
  }
  if (started.size() > kProbeProcesses) std::printf("the process limit is not enforced\n");
  for (HANDLE process : started) {
    TerminateProcess(process, 0);
    CloseHandle(process);
  }
  std::fflush(stdout);
  return 0;
}

// Makes a sandbox in the current folder, as judge-all would, and runs the
// probe inside it; the report goes to probe.report there.
int probe() {
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  const std::string folder = current;
  const std::string graderFile = folder + "\\result.txt";
  Options options;
  options.folder = folder + "\\box";
  options.herdFile = folder + "\\guess.in";
  options.reportFile = folder + "\\probe.report";
  options.stderrFile = folder + "\\probe.stderr";
  options.memoryMb = kProbeMemoryMb;
  options.processes = kProbeProcesses;
  options.program = {ownPath(), "--probe-inside", graderFile};
  reportFile = createFile(options.reportFile, FILE_APPEND_DATA);
  HANDLE file = createFile(options.herdFile, GENERIC_WRITE);
  HANDLE result = createFile(graderFile, GENERIC_WRITE);
  if (reportFile == INVALID_HANDLE_VALUE || file == INVALID_HANDLE_VALUE || result == INVALID_HANDLE_VALUE) {
    failSandbox("cannot make the probe's files in " + folder, GetLastError());
  }
  CloseHandle(file);
  CloseHandle(result);
  return runContestant(options);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--help" || mode == "-h") {
    std::fputs(judgesandbox::kUsage, stdout);
    return 0;
  }
  if (mode == "--probe") return probe();
  if (mode == "--probe-inside" && argc > 2) return probeInside(argv[2]);
  if (mode == "--probe-idle") {
    Sleep(30000);
    return 0;
  }
  Options options;
  try {
    options = judgesandbox::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.user >= 0) throw std::invalid_argument("--user is for Linux");
    if (options.isolated && options.folder.empty()) throw std::invalid_argument("the sandbox needs --folder");
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "judge-sandbox: %s\n", error.what());
    return kSandboxFailure;
  }
  reportFile = createFile(options.reportFile, FILE_APPEND_DATA);
  if (reportFile == INVALID_HANDLE_VALUE) failSandbox("cannot open the report " + options.reportFile, GetLastError());
  return runContestant(options);
}
