// judge-sandbox: starts one contestant in its sandbox on Windows, where
// judge-all has no bubblewrap. relay starts it as its first child:
//
//   judge-sandbox --folder DIR --herd FILE --memory-mb N --processes N -- PROGRAM ARG...
//
// The contestant gets DIR as its own working folder (made if need be) with a
// read-only copy of the herd as guess.in, and TEMP and TMP pointing there;
// it runs in a job that limits the memory of each process (unless N is 0)
// and the number of processes, takes away the desktop, the clipboard and the handles of other
// programs' windows, and ends everything in it when this program ends; and,
// where the system allows it, with a token without privileges, without the
// Administrators group and at low integrity, so that it cannot write the
// grader's folder (whose files are also hidden from reading), nor any other
// file of the judge. Its standard streams are this program's. This program
// waits for the contestant's process and ends with its exit code; then, or
// when relay ends this program, whatever the contestant started ends too.
//
// A failure of the sandbox itself is written as one line beginning with
// "judge-sandbox: " on standard error, where the contestant would speak
// first, so that judge-all tells it from the contestant's fault.
//
//   judge-sandbox --probe
//
// checks, in the current folder, which protections this system really
// enforces, and prints one line for each that it does not.
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "process_win32.h"

namespace {

struct Settings {
  std::string folder, herd;
  unsigned memoryMb = 1024;
  unsigned processes = 64;
  std::vector<std::string> contestant;
};

constexpr int kSandboxFailure = 125;

[[noreturn]] void failSandbox(const std::string& what, DWORD error) {
  std::fprintf(stderr, "judge-sandbox: %s: %s\n", what.c_str(), platform::systemMessage(error).c_str());
  std::fflush(stderr);
  std::exit(kSandboxFailure);
}

bool parse(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      settings.contestant.assign(argv + i + 1, argv + argc);
      return !settings.contestant.empty() && !settings.folder.empty() && !settings.herd.empty();
    }
    if (i + 1 == argc) return false;
    const std::string value = argv[++i];
    if (arg == "--folder") settings.folder = value;
    else if (arg == "--herd") settings.herd = value;
    else if (arg == "--memory-mb") settings.memoryMb = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
    else if (arg == "--processes") settings.processes = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
    else return false;
  }
  return false;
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

void prepareFolder(const Settings& settings) {
  if (!CreateDirectoryA(settings.folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    failSandbox("cannot make the folder " + settings.folder, GetLastError());
  }
  const std::string guess = settings.folder + "\\guess.in";
  if (!CopyFileA(settings.herd.c_str(), guess.c_str(), FALSE)) {
    failSandbox("cannot copy the herd to " + guess, GetLastError());
  }
  // Where labels are refused, the contestant keeps the judge's integrity
  // level (its token could not be lowered either); --probe says so. The
  // herd is read-only by its label, not by its attribute, so that judge-all
  // can remove it with the run's folders.
  label(settings.folder, kLowFolder);
  label(guess, kReadOnlyFile);
  label(".", kGraderFolder);
  SetEnvironmentVariableA("TEMP", settings.folder.c_str());
  SetEnvironmentVariableA("TMP", settings.folder.c_str());
}

HANDLE makeJob(const Settings& settings) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
  limits.BasicLimitInformation.ActiveProcessLimit = settings.processes;
  // A memory limit of 0 is none (judge-all's --memory-limit 0).
  if (settings.memoryMb > 0) {
    limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    const unsigned long long bytes = static_cast<unsigned long long>(settings.memoryMb) << 20;
    limits.ProcessMemoryLimit = static_cast<SIZE_T>(bytes > SIZE_MAX ? SIZE_MAX : bytes);
  }
  HANDLE job = platform::makeChildJob(limits);
  if (job == nullptr) failSandbox("cannot make the job of the contestant", GetLastError());
  JOBOBJECT_BASIC_UI_RESTRICTIONS ui{JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS |
                                     JOB_OBJECT_UILIMIT_EXITWINDOWS | JOB_OBJECT_UILIMIT_GLOBALATOMS |
                                     JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD |
                                     JOB_OBJECT_UILIMIT_WRITECLIPBOARD |
                                     JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS};
  if (!SetInformationJobObject(job, JobObjectBasicUIRestrictions, &ui, sizeof ui)) {
    failSandbox("cannot limit the contestant's job", GetLastError());
  }
  return job;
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

std::string commandLineOf(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + platform::quoteArgument(word);
  return line;
}

// Runs the contestant in its sandbox and returns its exit code.
int runContestant(const Settings& settings) {
  platform::suppressErrorDialogs();
  prepareFolder(settings);
  HANDLE job = makeJob(settings);
  HANDLE token = lowRightsToken();
  PROCESS_INFORMATION info{};
  platform::ChildStart how;
  how.token = token;
  how.folder = settings.folder.c_str();
  const std::string what = "cannot start \"" + settings.contestant[0] + "\"";
  if (DWORD error = platform::createSuspended(commandLineOf(settings.contestant), how, info)) {
    failSandbox(what, error);
  }
  if (DWORD error = platform::putInJob(job, info)) failSandbox(what + " in its job", error);
  if (ResumeThread(info.hThread) == static_cast<DWORD>(-1)) failSandbox(what, GetLastError());
  // The run is the contestant's process; what it leaves ends with the job
  // when this program returns.
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  return static_cast<int>(code);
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
// probe inside it.
int probe() {
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  const std::string folder = std::string(current) + "\\box";
  const std::string graderFile = std::string(current) + "\\result.txt";
  Settings settings;
  settings.folder = folder;
  settings.herd = std::string(current) + "\\guess.in";
  settings.memoryMb = kProbeMemoryMb;
  settings.processes = kProbeProcesses;
  settings.contestant = {ownPath(), "--probe-inside", graderFile};
  HANDLE file = CreateFileA(settings.herd.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  HANDLE result = CreateFileA(graderFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE || result == INVALID_HANDLE_VALUE) {
    failSandbox("cannot make the probe's files in " + std::string(current), GetLastError());
  }
  CloseHandle(file);
  CloseHandle(result);
  return runContestant(settings);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--probe") return probe();
  if (mode == "--probe-inside" && argc > 2) return probeInside(argv[2]);
  if (mode == "--probe-idle") {
    Sleep(30000);
    return 0;
  }
  Settings settings;
  if (!parse(argc, argv, settings)) {
    std::fprintf(stderr,
                 "judge-sandbox: usage: judge-sandbox --folder DIR --herd FILE --memory-mb N "
                 "--processes N -- PROGRAM [ARG...]\n");
    return kSandboxFailure;
  }
  return runContestant(settings);
}
