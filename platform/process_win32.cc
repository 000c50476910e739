// The Win32 implementation of the process-and-pipe layer.
//
// A Handle holds a HANDLE as an integer. Null and INVALID_HANDLE_VALUE never
// come back from a pipe or a process start, so kNoHandle (-1) stays free to
// mean "closed".
#include "process.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <map>
#include <vector>

namespace platform {
namespace {

HANDLE native(Handle handle) {
  return handle == kNoHandle ? nullptr : reinterpret_cast<HANDLE>(handle);
}

Handle wrap(HANDLE handle) {
  return handle == nullptr ? kNoHandle : reinterpret_cast<Handle>(handle);
}

// Suspended children are placed in a job of their own before any of their
// code runs, so that terminateTree can end whatever they start as well.
// Keyed by the child's process handle.
std::map<Handle, HANDLE>& jobsOfChildren() {
  static std::map<Handle, HANDLE> jobs;
  return jobs;
}

void putInOwnJob(const Process& child) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return;
  // Where the system refuses (a job that allows no nesting), the child is
  // simply ended on its own.
  if (!AssignProcessToJobObject(job, native(child.process))) {
    CloseHandle(job);
    return;
  }
  jobsOfChildren()[child.process] = job;
}

void forgetJob(const Process& child) {
  auto found = jobsOfChildren().find(child.process);
  if (found == jobsOfChildren().end()) return;
  CloseHandle(found->second);
  jobsOfChildren().erase(found);
}

// The standard handles of a child, each once: an inherit list must not
// name a handle twice, and output and error are often the same pipe.
std::vector<HANDLE> distinctHandles(const StdHandles& handles) {
  std::vector<HANDLE> list;
  for (Handle handle : {handles.input, handles.output, handles.error}) {
    HANDLE h = native(handle);
    if (h != nullptr && std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
  }
  return list;
}

// An attribute list that limits what a child inherits to `inherited`.
class InheritList {
 public:
  explicit InheritList(std::vector<HANDLE> inherited) : handles_(std::move(inherited)) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    list_ = list;
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list_);
      list_ = nullptr;
    }
  }
  ~InheritList() {
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<HANDLE> handles_;  // must outlive the list, which points into it
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

void takeStarted(const PROCESS_INFORMATION& info, Process& child) {
  child.process = wrap(info.hProcess);
  child.thread = wrap(info.hThread);
}

}  // namespace

bool makePipe(Handle& readEnd, Handle& writeEnd) {
  // Both ends are inheritable; startProcess names the ones that a child
  // really receives.
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.lpSecurityDescriptor = nullptr;
  attributes.bInheritHandle = TRUE;
  HANDLE readSide = nullptr;
  HANDLE writeSide = nullptr;
  if (!CreatePipe(&readSide, &writeSide, &attributes, 0)) return false;
  readEnd = wrap(readSide);
  writeEnd = wrap(writeSide);
  return true;
}

bool readBytes(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesRead) {
  DWORD count = static_cast<DWORD>(std::min<std::size_t>(capacity, MAXDWORD));
  DWORD got = 0;
  bytesRead = 0;
  // A pipe whose writers have all gone fails here (a broken pipe).
  if (!ReadFile(native(handle), buffer, count, &got, nullptr)) return false;
  bytesRead = got;
  return true;
}

bool writeBytes(Handle handle, const void* data, std::size_t size) {
  // A blocking pipe takes the whole buffer in one call; the loop only
  // matters for a handle that reports a partial write.
  const char* next = static_cast<const char*>(data);
  do {
    DWORD count = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
    DWORD written = 0;
    if (!WriteFile(native(handle), next, count, &written, nullptr)) return false;
    if (written == 0 && count != 0) return false;
    next += written;
    size -= written;
  } while (size > 0);
  return true;
}

void closeHandle(Handle handle) {
  if (handle != kNoHandle) CloseHandle(native(handle));
}

bool startProcess(const std::string& commandLine, const StdHandles& handles, Process& child) {
  std::vector<HANDLE> inherited = distinctHandles(handles);
  for (HANDLE h : inherited) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  InheritList inheritList(inherited);
  if (!inherited.empty() && inheritList.get() == nullptr) return false;

  STARTUPINFOEXA startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = native(handles.input);
  startup.StartupInfo.hStdOutput = native(handles.output);
  startup.StartupInfo.hStdError = native(handles.error);
  startup.lpAttributeList = inheritList.get();

  // CreateProcessA may write into the command line, so it gets a copy.
  std::string mutableLine = commandLine;
  PROCESS_INFORMATION info{};
  BOOL inherit = inherited.empty() ? FALSE : TRUE;
  DWORD flags = inherited.empty() ? 0 : EXTENDED_STARTUPINFO_PRESENT;
  if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, inherit, flags, nullptr,
                      nullptr, &startup.StartupInfo, &info)) {
    return false;
  }
  takeStarted(info, child);
  return true;
}

bool startSuspended(const std::string& commandLine, Process& child) {
  // No handle is inherited; a console child shares the caller's console and
  // with it the standard streams.
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string mutableLine = commandLine;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                      nullptr, nullptr, &startup, &info)) {
    return false;
  }
  takeStarted(info, child);
  putInOwnJob(child);
  return true;
}

bool resume(const Process& child) {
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
  // The primary thread is what is waited for where it is known: the run of
  // a program is over when its main thread ends.
  Handle waited = child.thread != kNoHandle ? child.thread : child.process;
  return WaitForSingleObject(native(waited), timeoutMs) != WAIT_TIMEOUT;
}

void terminate(const Process& child, unsigned exitCode) {
  TerminateProcess(native(child.process), exitCode);
}

void terminateTree(const Process& child, unsigned exitCode) {
  auto found = jobsOfChildren().find(child.process);
  if (found != jobsOfChildren().end()) TerminateJobObject(found->second, exitCode);
  // Also covers a child that could not be put in a job.
  TerminateProcess(native(child.process), exitCode);
}

void release(Process& child) {
  forgetJob(child);
  closeHandle(child.thread);
  closeHandle(child.process);
  child.thread = kNoHandle;
  child.process = kNoHandle;
}

}  // namespace platform
