// Processes on Windows: CreateProcessA with an explicit inherit list, and a
// job object per child, in which it is put before any of its code runs.
// Everything the child starts joins its job; the job ends its processes when
// the caller lets go of it, at the latest when the caller ends, however it
// ends.
#include "process_win32.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "command_line.h"

namespace platform {
namespace {

// How long terminate and terminateTree wait for what they ended to be gone.
// Ending a process is quick; the bound only keeps a caller from hanging on
// one that the system cannot end.
constexpr DWORD kGoneWithinMs = 10000;

std::atomic<DWORD> injectedErrors[4];

// The error injected for the next call of `step`, or 0.
DWORD takeInjected(Step step) { return injectedErrors[static_cast<int>(step)].exchange(0); }

bool fail(Failure& failure, const std::string& what, DWORD error, bool programCannotRun = false) {
  failure.programCannotRun = programCannotRun;
  failure.message = what + ": " + systemMessage(error);
  return false;
}

// Errors of CreateProcess that say the program itself cannot be run.
bool isProgramError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_BAD_EXE_FORMAT || error == ERROR_ACCESS_DENIED ||
         error == ERROR_INVALID_NAME || error == ERROR_EXE_MACHINE_TYPE_MISMATCH ||
         error == ERROR_EXE_MARKED_INVALID || error == ERROR_BAD_PATHNAME;
}

// The job of every child, by the child's process handle, and the jobs of
// released children in which processes still run. Those are never closed:
// the system closes them when the caller ends, and with them ends whatever
// their processes left running. Children are started and released from
// several threads at once (judge-all's parallel runs), so one lock guards
// both.
struct ChildJobs {
  std::mutex lock;
  std::map<Handle, HANDLE> byChild;
  std::vector<HANDLE> keptUntilExit;
};

ChildJobs& childJobs() {
  static ChildJobs jobs;
  return jobs;
}

void rememberJob(const Process& child, HANDLE job) {
  ChildJobs& jobs = childJobs();
  std::lock_guard<std::mutex> held(jobs.lock);
  jobs.byChild[child.process] = job;
}

HANDLE jobOf(const Process& child) {
  ChildJobs& jobs = childJobs();
  std::lock_guard<std::mutex> held(jobs.lock);
  auto found = jobs.byChild.find(child.process);
  return found == jobs.byChild.end() ? nullptr : found->second;
}

bool jobIsEmpty(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  return QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                   sizeof accounting, nullptr) &&
         accounting.ActiveProcesses == 0;
}

// Waits, within kGoneWithinMs, until no process of the job is left.
void waitUntilJobIsEmpty(HANDLE job) {
  DWORD start = GetTickCount();
  while (!jobIsEmpty(job) && GetTickCount() - start <= kGoneWithinMs) Sleep(1);
}

// Handles opened for a child's streams, closed when the start is over.
class OpenedStreams {
 public:
  ~OpenedStreams() {
    for (HANDLE h : opened_) CloseHandle(h);
  }
  OpenedStreams() = default;
  OpenedStreams(const OpenedStreams&) = delete;
  OpenedStreams& operator=(const OpenedStreams&) = delete;

  // The handle that the child gets for `stream` in standard slot `slot`
  // (0 input, 1 output, 2 error); null for the caller's own.
  bool open(const Stream& stream, int slot, HANDLE& handle, Failure& failure) {
    bool input = slot == 0;
    handle = nullptr;
    switch (stream.source) {
      case Stream::Source::Caller: return true;
      case Stream::Source::PipeEnd: handle = native(stream.handle); return true;
      case Stream::Source::None:
        return openFile("NUL", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, handle, failure);
      case Stream::Source::File:
        return openFile(stream.path, input ? GENERIC_READ : GENERIC_WRITE,
                        input ? OPEN_EXISTING : CREATE_ALWAYS, handle, failure);
    }
    return true;
  }

 private:
  bool openFile(const std::string& path, DWORD access, DWORD disposition, HANDLE& handle,
                Failure& failure) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      handle = nullptr;
      return fail(failure, "cannot open \"" + path + "\"", GetLastError());
    }
    opened_.push_back(handle);
    return true;
  }
  std::vector<HANDLE> opened_;
};

// The handles that a child is to inherit, each once (an inherit list must
// not name a handle twice, and output and error are often the same pipe
// end). Each is made inheritable, which a listed handle must be; the list,
// not this flag, keeps it from other children. A handle that cannot be
// made inheritable (a console handle of an old system) is left out: the
// child reaches it through the console that it shares.
std::vector<HANDLE> inheritedHandles(const HANDLE (&handles)[3]) {
  std::vector<HANDLE> list;
  for (HANDLE h : handles) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) continue;
    if (std::find(list.begin(), list.end(), h) != list.end()) continue;
    if (SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) list.push_back(h);
  }
  return list;
}

// A process attribute list that lets a child inherit the listed handles
// and no other.
class InheritList {
 public:
  explicit InheritList(std::vector<HANDLE> inherited) : handles_(std::move(inherited)) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list);
      return;
    }
    list_ = list;
  }
  ~InheritList() {
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<HANDLE> handles_;  // the list points into this
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// The command line that CreateProcessA gets for a request.
std::string commandLineOf(const StartRequest& request) {
  return request.arguments.empty() ? request.commandLine : joinCommandLine(request.arguments);
}

// Forgets the child. Its job is closed once nothing runs in it; until then
// it is kept until the caller ends.
void closeChild(Process& child) {
  ChildJobs& jobs = childJobs();
  {
    std::lock_guard<std::mutex> held(jobs.lock);
    auto found = jobs.byChild.find(child.process);
    if (found != jobs.byChild.end()) {
      if (jobIsEmpty(found->second)) CloseHandle(found->second);
      else jobs.keptUntilExit.push_back(found->second);
      jobs.byChild.erase(found);
    }
  }
  closeHandle(child.thread);
  closeHandle(child.process);
  child = Process{};
}

}  // namespace

std::string systemMessage(DWORD error) {
  char* text = nullptr;
  DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text ? std::string(text, length) : "";
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "system error " + std::to_string(error) : message;
}

void suppressErrorDialogs() {
  constexpr UINT kNoDialogs = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
  UINT previous = SetErrorMode(kNoDialogs);
  SetErrorMode(previous | kNoDialogs);
}

HANDLE makeChildJob(JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  limits.BasicLimitInformation.LimitFlags |=
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  limits.BasicLimitInformation.LimitFlags &=
      ~static_cast<DWORD>(JOB_OBJECT_LIMIT_BREAKAWAY_OK | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK);
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    DWORD error = GetLastError();
    CloseHandle(job);
    SetLastError(error);
    return nullptr;
  }
  return job;
}

namespace {

// One attempt of createSuspended.
DWORD createSuspendedOnce(const std::string& commandLine, const ChildStart& how,
                          PROCESS_INFORMATION& info) {
  // A child inherits the error mode; none is started with
  // CREATE_DEFAULT_ERROR_MODE.
  suppressErrorDialogs();
  HANDLE handles[3] = {how.input ? how.input : GetStdHandle(STD_INPUT_HANDLE),
                       how.output ? how.output : GetStdHandle(STD_OUTPUT_HANDLE),
                       how.error ? how.error : GetStdHandle(STD_ERROR_HANDLE)};
  std::vector<HANDLE> inherited = inheritedHandles(handles);
  InheritList inheritList(inherited);
  bool listed = !inherited.empty();
  if (listed && inheritList.get() == nullptr) return GetLastError();

  STARTUPINFOEXA startup{};
  startup.StartupInfo.cb = listed ? sizeof startup : sizeof startup.StartupInfo;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = handles[0];
  startup.StartupInfo.hStdOutput = handles[1];
  startup.StartupInfo.hStdError = handles[2];
  startup.lpAttributeList = inheritList.get();
  DWORD flags = CREATE_SUSPENDED | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
  // CreateProcess may write into the command line, so it gets a copy.
  std::string mutableLine = commandLine;
  info = PROCESS_INFORMATION{};
  BOOL created =
      how.token != nullptr
          ? CreateProcessAsUserA(how.token, nullptr, mutableLine.data(), nullptr, nullptr, listed,
                                 flags, nullptr, how.folder, &startup.StartupInfo, &info)
          : CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, listed, flags, nullptr,
                           how.folder, &startup.StartupInfo, &info);
  return created ? 0 : GetLastError();
}

// Refusals of CreateProcess that may pass: memory or system resources are
// short for the moment. Wine reports a child that died while it was being
// set up, as it does on a machine short of processes or memory, as an
// internal error.
bool isMomentaryShortage(DWORD error) {
  return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY ||
         error == ERROR_NO_SYSTEM_RESOURCES || error == ERROR_COMMITMENT_LIMIT ||
         error == ERROR_INTERNAL_ERROR;
}

}  // namespace

DWORD createSuspended(const std::string& commandLine, const ChildStart& how,
                      PROCESS_INFORMATION& info) {
  for (int attempt = 0;; ++attempt) {
    DWORD error = takeInjected(Step::Start);
    if (error == 0) error = createSuspendedOnce(commandLine, how, info);
    if (error == 0 || !isMomentaryShortage(error) || attempt == kStartRetries) return error;
    Sleep(static_cast<DWORD>(kFirstRetryPauseMs) << attempt);
  }
}

DWORD putInJob(HANDLE job, PROCESS_INFORMATION& info) {
  if (AssignProcessToJobObject(job, info.hProcess)) return 0;
  DWORD error = GetLastError();
  TerminateProcess(info.hProcess, 1);
  WaitForSingleObject(info.hProcess, kGoneWithinMs);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  info = PROCESS_INFORMATION{};
  return error;
}

bool start(const StartRequest& request, Process& child, Failure& failure) {
  child = Process{};
  std::string commandLine = commandLineOf(request);
  std::vector<std::string> words = splitCommandLine(commandLine);
  if (words.empty() || words[0].empty()) {
    failure = {true, "cannot start a program: no program named"};
    return false;
  }
  const std::string what = "cannot start \"" + words[0] + "\"";

  OpenedStreams opened;
  HANDLE handles[3] = {nullptr, nullptr, nullptr};
  const Stream* streams[3] = {&request.input, &request.output, &request.error};
  for (int slot = 0; slot < 3; ++slot) {
    if (!opened.open(*streams[slot], slot, handles[slot], failure)) return false;
  }
  // Every child gets a job, tracked or not: that is what ends it, and what
  // it starts, with the caller. trackTree only lets terminateTree use it.
  const std::string notTracked = "cannot track the processes that children start";
  DWORD error = takeInjected(Step::TrackTree);
  HANDLE job = error == 0 ? makeChildJob() : nullptr;
  if (job == nullptr) return fail(failure, notTracked, error != 0 ? error : GetLastError());

  PROCESS_INFORMATION info{};
  ChildStart how{handles[0], handles[1], handles[2], nullptr,
                 request.folder.empty() ? nullptr : request.folder.c_str()};
  error = createSuspended(commandLine, how, info);
  if (error != 0) {
    CloseHandle(job);
    return fail(failure, what, error, isProgramError(error));
  }
  if ((error = putInJob(job, info)) != 0) {
    CloseHandle(job);
    return fail(failure, notTracked, error);
  }
  child.process = wrap(info.hProcess);
  child.thread = wrap(info.hThread);
  rememberJob(child, job);
  if (!request.suspended && !resume(child, failure)) {
    Failure ignored;
    terminateTree(child, 1, ignored);
    return false;
  }
  return true;
}

bool resume(Process& child, Failure& failure) {
  DWORD error = takeInjected(Step::Resume);
  if (error == 0 && ResumeThread(native(child.thread)) != static_cast<DWORD>(-1)) return true;
  return fail(failure, "cannot let the program run", error != 0 ? error : GetLastError());
}

void raiseOwnPriority() {
  SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
}

void raisePriority(const Process& child) {
  SetPriorityClass(native(child.process), HIGH_PRIORITY_CLASS);
}

std::uint32_t tickMilliseconds() {
  return GetTickCount();
}

WaitResult waitForExit(const Process& child, std::uint32_t timeoutMs, Failure& failure) {
  if (DWORD error = takeInjected(Step::Wait)) {
    fail(failure, "cannot wait for the program", error);
    return WaitResult::Failed;
  }
  // A run is over when the program's primary thread ends, so that thread is
  // what is waited for when it is known.
  Handle waited = child.thread != kNoHandle ? child.thread : child.process;
  switch (WaitForSingleObject(native(waited), timeoutMs)) {
    case WAIT_OBJECT_0: return WaitResult::Ended;
    case WAIT_TIMEOUT: return WaitResult::TimedOut;
    default: break;
  }
  fail(failure, "cannot wait for the program", GetLastError());
  return WaitResult::Failed;
}

std::optional<int> exitCode(const Process& child) {
  DWORD code = 0;
  if (WaitForSingleObject(native(child.process), 0) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(native(child.process), &code)) {
    return std::nullopt;
  }
  return static_cast<int>(code);
}

void terminate(Process& child, unsigned exitCode) {
  if (child.process == kNoHandle) return;
  TerminateProcess(native(child.process), exitCode);
  WaitForSingleObject(native(child.process), kGoneWithinMs);
  closeChild(child);
}

bool terminateTree(Process& child, unsigned exitCode, Failure& failure) {
  if (child.process == kNoHandle) return true;
  // The child goes first, then everything in its job.
  TerminateProcess(native(child.process), exitCode);
  WaitForSingleObject(native(child.process), kGoneWithinMs);
  bool ended = true;
  HANDLE job = jobOf(child);
  if (job != nullptr && !TerminateJobObject(job, exitCode)) {
    ended = fail(failure, "cannot end the processes that the program started", GetLastError());
  }
  if (job != nullptr) waitUntilJobIsEmpty(job);
  closeChild(child);
  return ended;
}

void release(Process& child) {
  closeChild(child);
}

void injectFailure(Step step, int systemError) {
  injectedErrors[static_cast<int>(step)].store(static_cast<DWORD>(systemError));
}

}  // namespace platform
