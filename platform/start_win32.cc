// Starting a child on Windows: CreateProcessA with an explicit inherit list,
// suspended, then put in a job of its own (jobs_win32.cc) before any of its
// code runs, and resumed unless it was asked for suspended.
#include <algorithm>
#include <vector>

#include "command_line.h"
#include "failure.h"
#include "jobs_win32.h"

namespace platform {
namespace {

// Errors of CreateProcess that say the program itself cannot be run.
bool isProgramError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_BAD_EXE_FORMAT || error == ERROR_ACCESS_DENIED ||
         error == ERROR_INVALID_NAME || error == ERROR_EXE_MACHINE_TYPE_MISMATCH ||
         error == ERROR_EXE_MARKED_INVALID || error == ERROR_BAD_PATHNAME;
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
  [[nodiscard]] bool open(const Stream& stream, int slot, HANDLE& handle, Failure& failure) {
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
  [[nodiscard]] bool openFile(const std::string& path, DWORD access, DWORD disposition, HANDLE& handle,
                Failure& failure) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      handle = nullptr;
      return fail(failure, Step::OpenStream, static_cast<int>(GetLastError()), path);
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

void suppressErrorDialogs() {
  constexpr UINT kNoDialogs = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
  UINT previous = SetErrorMode(kNoDialogs);
  SetErrorMode(previous | kNoDialogs);
}

DWORD createSuspended(const std::string& commandLine, const ChildStart& how,
                      PROCESS_INFORMATION& info) {
  for (int attempt = 0;; ++attempt) {
    DWORD error = static_cast<DWORD>(takeInjected(Step::Start));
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
  if (words.empty() || words[0].empty()) return fail(failure, Step::FindProgram, 0, "", true);

  OpenedStreams opened;
  HANDLE handles[3] = {nullptr, nullptr, nullptr};
  const Stream* streams[3] = {&request.input, &request.output, &request.error};
  for (int slot = 0; slot < 3; ++slot) {
    if (!opened.open(*streams[slot], slot, handles[slot], failure)) return false;
  }
  // Every child gets a job, tracked or not: that is what ends it, and what
  // it starts, with the caller. trackTree only lets terminateTree use it.
  DWORD error = static_cast<DWORD>(takeInjected(Step::TrackTree));
  HANDLE job = error == 0 ? makeChildJob() : nullptr;
  if (job == nullptr) return fail(failure, Step::TrackTree, static_cast<int>(error != 0 ? error : GetLastError()));

  PROCESS_INFORMATION info{};
  ChildStart how{handles[0], handles[1], handles[2], nullptr,
                 request.folder.empty() ? nullptr : request.folder.c_str()};
  error = createSuspended(commandLine, how, info);
  if (error != 0) {
    CloseHandle(job);
    return fail(failure, Step::Start, static_cast<int>(error), words[0], isProgramError(error));
  }
  if ((error = putInJob(job, info)) != 0) {
    CloseHandle(job);
    return fail(failure, Step::TrackTree, static_cast<int>(error));
  }
  child.process = wrap(info.hProcess);
  child.thread = wrap(info.hThread);
  rememberJob(child, job);
  if (!request.suspended && !resume(child, failure)) {
    // The child has not run: ending it is all that is left to do, and the
    // refused resume is what the caller hears of.
    Failure ignored;
    (void)terminateTree(child, 1, ignored);
    return false;
  }
  return true;
}

bool resume(Process& child, Failure& failure) {
  DWORD error = static_cast<DWORD>(takeInjected(Step::Resume));
  if (error == 0 && ResumeThread(native(child.thread)) != static_cast<DWORD>(-1)) return true;
  return fail(failure, Step::Resume, static_cast<int>(error != 0 ? error : GetLastError()));
}

}  // namespace platform
