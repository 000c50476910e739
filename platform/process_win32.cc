// Processes on Windows: CreateProcessA with an explicit inherit list for
// children with redirected standard handles, suspended starts, and job
// objects for ending a whole tree.
#include "process_win32.h"

#include <algorithm>
#include <atomic>
#include <map>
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

// The system's own message for an error code, on one line.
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

// The jobs of tracked children, by the child's process handle.
std::map<Handle, HANDLE>& jobsOfChildren() {
  static std::map<Handle, HANDLE> jobs;
  return jobs;
}

// Puts a tracked child, still suspended, in a job of its own: everything
// that it starts joins the job.
bool putInOwnJob(const Process& child, Failure& failure) {
  DWORD error = takeInjected(Step::TrackTree);
  HANDLE job = error == 0 ? CreateJobObjectA(nullptr, nullptr) : nullptr;
  if (job == nullptr) {
    return fail(failure, "cannot track the processes that children start",
                error != 0 ? error : GetLastError());
  }
  if (!AssignProcessToJobObject(job, native(child.process))) {
    error = GetLastError();
    CloseHandle(job);
    return fail(failure, "cannot track the processes that children start", error);
  }
  jobsOfChildren()[child.process] = job;
  return true;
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
std::vector<HANDLE> distinctHandles(const HANDLE (&handles)[3]) {
  std::vector<HANDLE> list;
  for (HANDLE h : handles) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE && std::find(list.begin(), list.end(), h) == list.end()) {
      list.push_back(h);
    }
  }
  return list;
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

  // The handle that the child gets for `stream` in standard slot `slot`.
  bool open(const Stream& stream, int slot, HANDLE& handle, Failure& failure) {
    static const DWORD kStdSlots[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    bool input = slot == 0;
    switch (stream.source) {
      case Stream::Source::Caller: handle = GetStdHandle(kStdSlots[slot]); return true;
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
  if (request.arguments.empty()) return request.commandLine;
  std::string line;
  for (const std::string& argument : request.arguments) {
    if (!line.empty()) line += ' ';
    line += quoteArgument(argument);
  }
  return line;
}

void closeChild(Process& child) {
  forgetJob(child);
  closeHandle(child.thread);
  closeHandle(child.process);
  child = Process{};
}

}  // namespace

bool start(const StartRequest& request, Process& child, Failure& failure) {
  child = Process{};
  std::string commandLine = commandLineOf(request);
  std::vector<std::string> words = splitCommandLine(commandLine);
  if (words.empty() || words[0].empty()) {
    failure = {true, "cannot start a program: no program named"};
    return false;
  }
  const std::string what = "cannot start \"" + words[0] + "\"";

  // A child whose three streams are all the caller's gets no standard
  // handles named: a console child then shares the caller's console, and
  // with it the standard streams, as the system arranges.
  bool ownStreams = request.input.source == Stream::Source::Caller &&
                    request.output.source == Stream::Source::Caller &&
                    request.error.source == Stream::Source::Caller;
  OpenedStreams opened;
  HANDLE handles[3] = {nullptr, nullptr, nullptr};
  const Stream* streams[3] = {&request.input, &request.output, &request.error};
  for (int slot = 0; slot < 3 && !ownStreams; ++slot) {
    if (!opened.open(*streams[slot], slot, handles[slot], failure)) return false;
  }
  std::vector<HANDLE> inherited = distinctHandles(handles);
  // A handle in the list must itself be inheritable; the list, not this
  // flag, keeps it from other children.
  for (HANDLE h : inherited) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  InheritList inheritList(inherited);
  bool listed = !inherited.empty();
  if (listed && inheritList.get() == nullptr) return fail(failure, what, GetLastError());

  STARTUPINFOEXA startup{};
  startup.StartupInfo.cb = listed ? sizeof startup : sizeof startup.StartupInfo;
  if (!ownStreams) {
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles[0];
    startup.StartupInfo.hStdOutput = handles[1];
    startup.StartupInfo.hStdError = handles[2];
  }
  startup.lpAttributeList = inheritList.get();

  // A tracked child is started suspended and put in its job before it
  // runs; it is resumed here unless the caller asked for a suspended start.
  DWORD flags = listed ? EXTENDED_STARTUPINFO_PRESENT : 0;
  if (request.suspended || request.trackTree) flags |= CREATE_SUSPENDED;
  if (DWORD error = takeInjected(Step::Start)) return fail(failure, what, error);
  // CreateProcessA may write into the command line, so it gets a copy.
  std::string mutableLine = commandLine;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, listed ? TRUE : FALSE, flags,
                      nullptr, request.folder.empty() ? nullptr : request.folder.c_str(),
                      &startup.StartupInfo, &info)) {
    DWORD error = GetLastError();
    return fail(failure, what, error, isProgramError(error));
  }
  child.process = wrap(info.hProcess);
  child.thread = wrap(info.hThread);
  if (request.trackTree && !putInOwnJob(child, failure)) {
    terminate(child, 1);
    return false;
  }
  if (request.trackTree && !request.suspended && !resume(child, failure)) {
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
