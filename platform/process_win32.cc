// Processes on Windows: CreateProcessA with an explicit inherit list for
// children with redirected standard handles, suspended starts, and job
// objects for ending a whole tree.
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

// Set by trackDescendants: every child started afterwards is put in a job of
// its own before any of its code runs, and everything that it starts joins
// that job.
bool tracking = false;

// The jobs of tracked children, by the child's process handle.
std::map<Handle, HANDLE>& jobsOfChildren() {
  static std::map<Handle, HANDLE> jobs;
  return jobs;
}

void putInOwnJob(const Process& child) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return;
  // Where the system refuses (an enclosing job that allows no nesting), the
  // child can still be ended on its own.
  if (!AssignProcessToJobObject(job, native(child.process))) {
    CloseHandle(job);
    return;
  }
  jobsOfChildren()[child.process] = job;
}

HANDLE jobOf(const Process& child) {
  auto found = jobsOfChildren().find(child.process);
  return found == jobsOfChildren().end() ? nullptr : found->second;
}

void forgetJob(const Process& child) {
  auto found = jobsOfChildren().find(child.process);
  if (found == jobsOfChildren().end()) return;
  CloseHandle(found->second);
  jobsOfChildren().erase(found);
}

// Waits, within kGoneWithinMs, until no process of the job is left.
void waitUntilJobIsEmpty(HANDLE job) {
  DWORD start = GetTickCount();
  for (;;) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                   sizeof accounting, nullptr) ||
        accounting.ActiveProcesses == 0 || GetTickCount() - start > kGoneWithinMs) {
      return;
    }
    Sleep(1);
  }
}

// The standard handles of a child, each once: an inherit list must not name
// a handle twice, and output and error are often the same pipe end.
std::vector<HANDLE> distinctHandles(const StdHandles& handles) {
  std::vector<HANDLE> list;
  for (Handle handle : {handles.input, handles.output, handles.error}) {
    HANDLE h = native(handle);
    if (h != nullptr && std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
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

// CreateProcessA with no application name (the program is the command
// line's first token, looked up the system's usual way), default security,
// the caller's environment and directory. A tracked child is started
// suspended and put in its job before it runs; it is resumed here unless
// the caller asked for a suspended start.
bool create(const std::string& commandLine, BOOL inheritHandles, DWORD flags,
            STARTUPINFOA& startup, bool leaveSuspended, Process& child) {
  bool track = tracking;
  if (track) flags |= CREATE_SUSPENDED;
  // CreateProcessA may write into the command line, so it gets a copy.
  std::string mutableLine = commandLine;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, inheritHandles, flags,
                      nullptr, nullptr, &startup, &info)) {
    return false;
  }
  child.process = wrap(info.hProcess);
  child.thread = wrap(info.hThread);
  if (track) putInOwnJob(child);
  if (track && !leaveSuspended) ResumeThread(info.hThread);
  return true;
}

void closeChild(Process& child) {
  forgetJob(child);
  closeHandle(child.thread);
  closeHandle(child.process);
  child = Process{};
}

}  // namespace

bool startProcess(const std::string& commandLine, const StdHandles& handles, Process& child) {
  std::vector<HANDLE> inherited = distinctHandles(handles);
  // A handle in the list must itself be inheritable; the list, not this
  // flag, keeps it from other children.
  for (HANDLE h : inherited) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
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
  return create(commandLine, listed ? TRUE : FALSE, listed ? EXTENDED_STARTUPINFO_PRESENT : 0,
                startup.StartupInfo, false, child);
}

bool startSuspended(const std::string& commandLine, Process& child) {
  // No handle is inherited and no standard handle is named: a console
  // child shares the caller's console, and with it the standard streams.
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  return create(commandLine, FALSE, CREATE_SUSPENDED, startup, true, child);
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
  tracking = true;
  return true;
}

void terminateTree(Process& child, unsigned exitCode) {
  if (child.process == kNoHandle) return;
  HANDLE job = jobOf(child);
  if (job != nullptr) TerminateJobObject(job, exitCode);
  // Also ends a child that could not be put in a job.
  TerminateProcess(native(child.process), exitCode);
  WaitForSingleObject(native(child.process), kGoneWithinMs);
  if (job != nullptr) waitUntilJobIsEmpty(job);
  closeChild(child);
}

void release(Process& child) {
  closeChild(child);
}

}  // namespace platform
