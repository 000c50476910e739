// Processes on Windows: CreateProcessA with an explicit inherit list for
// children with redirected standard handles, suspended starts, and a job
// object per child, for ending a whole tree and for ending it with the
// caller.
#include "process_win32.h"

#include <algorithm>
#include <map>
#include <vector>

namespace platform {
namespace {

// How long terminate and terminateTree wait for what they ended to be gone.
// Ending a process is quick; the bound only keeps a caller from hanging on
// one that the system cannot end.
constexpr DWORD kGoneWithinMs = 10000;

// The job of every child, by the child's process handle. Each child is put
// in a job of its own before any of its code runs, and everything that it
// starts joins that job.
std::map<Handle, HANDLE>& jobsOfChildren() {
  static std::map<Handle, HANDLE> jobs;
  return jobs;
}

// Jobs of released children in which processes still run. They are never
// closed: the system closes them when the caller ends, and with them ends
// whatever their processes left running.
std::vector<HANDLE>& jobsKeptUntilExit() {
  static std::vector<HANDLE> jobs;
  return jobs;
}

HANDLE jobOf(const Process& child) {
  auto found = jobsOfChildren().find(child.process);
  return found == jobsOfChildren().end() ? nullptr : found->second;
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

// Starts a child of this layer: suspended, in a job of its own, resumed
// unless the caller asked for a suspended start. A child that cannot be
// resumed is ended, and the start fails.
bool create(const std::string& commandLine, const StdHandles& handles, bool leaveSuspended,
            Process& child) {
  HANDLE job = makeChildJob();
  if (job == nullptr) return false;
  PROCESS_INFORMATION info{};
  if (!startInJob(commandLine, {handles}, job, info)) {
    CloseHandle(job);
    return false;
  }
  if (!leaveSuspended && ResumeThread(info.hThread) == static_cast<DWORD>(-1)) {
    TerminateJobObject(job, 1);
    WaitForSingleObject(info.hProcess, kGoneWithinMs);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    CloseHandle(job);
    return false;
  }
  child.process = wrap(info.hProcess);
  child.thread = wrap(info.hThread);
  jobsOfChildren()[child.process] = job;
  return true;
}

// Forgets the child. Its job is closed once nothing runs in it; until then
// it is kept until the caller ends.
void closeChild(Process& child) {
  auto found = jobsOfChildren().find(child.process);
  if (found != jobsOfChildren().end()) {
    if (jobIsEmpty(found->second)) CloseHandle(found->second);
    else jobsKeptUntilExit().push_back(found->second);
    jobsOfChildren().erase(found);
  }
  closeHandle(child.thread);
  closeHandle(child.process);
  child = Process{};
}

// The standard handles of a child: those given, and the caller's own for
// the others.
StdHandles withOwnStreams(const StdHandles& given) {
  auto own = [](Handle handle, DWORD which) {
    return handle != kNoHandle ? handle : wrap(GetStdHandle(which));
  };
  return {own(given.input, STD_INPUT_HANDLE), own(given.output, STD_OUTPUT_HANDLE),
          own(given.error, STD_ERROR_HANDLE)};
}

// The handles that a child is to inherit, each once (an inherit list must
// not name a handle twice, and output and error are often the same pipe
// end). Each is made inheritable, which a listed handle must be; the list,
// not this flag, keeps it from other children. A handle that cannot be
// made inheritable (a console handle of an old system) is left out: the
// child reaches it through the console it shares.
std::vector<HANDLE> inheritedHandles(const StdHandles& handles) {
  std::vector<HANDLE> list;
  for (Handle handle : {handles.input, handles.output, handles.error}) {
    HANDLE h = native(handle);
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

}  // namespace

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
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

bool startInJob(const std::string& commandLine, const ChildStart& how, HANDLE job,
                PROCESS_INFORMATION& info) {
  // A child inherits the error mode; none is started with
  // CREATE_DEFAULT_ERROR_MODE.
  suppressErrorDialogs();
  StdHandles handles = withOwnStreams(how.handles);
  std::vector<HANDLE> inherited = inheritedHandles(handles);
  InheritList inheritList(inherited);
  bool listed = !inherited.empty();
  if (listed && inheritList.get() == nullptr) return false;

  STARTUPINFOEXA startup{};
  startup.StartupInfo.cb = listed ? sizeof startup : sizeof startup.StartupInfo;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = native(handles.input);
  startup.StartupInfo.hStdOutput = native(handles.output);
  startup.StartupInfo.hStdError = native(handles.error);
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
  if (!created) return false;
  if (!AssignProcessToJobObject(job, info.hProcess)) {
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, kGoneWithinMs);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    info = PROCESS_INFORMATION{};
    return false;
  }
  return true;
}

bool startProcess(const std::string& commandLine, const StdHandles& handles, Process& child) {
  return create(commandLine, handles, false, child);
}

bool startSuspended(const std::string& commandLine, Process& child) {
  // The child gets the caller's standard input, output and error.
  return create(commandLine, StdHandles{}, true, child);
}

bool resume(Process& child) {
  return ResumeThread(native(child.thread)) != static_cast<DWORD>(-1);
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

bool waitForExit(const Process& child, std::uint32_t timeoutMs) {
  if (child.process == kNoHandle) return true;
  // A run is over when the program's primary thread ends, so that thread is
  // what is waited for when it is known. Anything but a time-out counts as
  // an end.
  Handle waited = child.thread != kNoHandle ? child.thread : child.process;
  return WaitForSingleObject(native(waited), timeoutMs) != WAIT_TIMEOUT;
}

void terminate(Process& child, unsigned exitCode) {
  if (child.process == kNoHandle) return;
  TerminateProcess(native(child.process), exitCode);
  WaitForSingleObject(native(child.process), kGoneWithinMs);
  closeChild(child);
}

bool trackDescendants() {
  // Every child has its job from the start.
  return true;
}

void terminateTree(Process& child, unsigned exitCode) {
  if (child.process == kNoHandle) return;
  HANDLE job = jobOf(child);
  if (job != nullptr) TerminateJobObject(job, exitCode);
  TerminateProcess(native(child.process), exitCode);
  WaitForSingleObject(native(child.process), kGoneWithinMs);
  if (job != nullptr) waitUntilJobIsEmpty(job);
  closeChild(child);
}

void release(Process& child) {
  closeChild(child);
}

}  // namespace platform
