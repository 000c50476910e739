// judge-all's runs on Windows: each program runs in a job of its own (see
// the Win32 process layer), so that ending the job ends whatever it left
// behind, and judge-all's own end, however it comes, ends them all.
#include <io.h>

#include <cstdio>

#include "command_line.h"
#include "process_win32.h"
#include "run_command.h"

namespace judgeall {
namespace {

// The cause of the last failed system call, in the system's own words.
std::string lastErrorText() {
  const DWORD error = GetLastError();
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

// A handle that a child can inherit: for writing, a file made empty; for
// reading, the null device.
class ChildFile {
 public:
  ChildFile(const std::filesystem::path& file, bool forWriting) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    handle_ = CreateFileW(file.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                          forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~ChildFile() {
    if (open()) CloseHandle(handle_);
  }
  ChildFile(const ChildFile&) = delete;
  ChildFile& operator=(const ChildFile&) = delete;

  bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
  platform::Handle handle() const { return platform::wrap(handle_); }

 private:
  HANDLE handle_;
};

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

CommandOutcome runCommand(const CommandRequest& request) {
  CommandOutcome outcome;
  std::string commandLine;
  for (const std::string& arg : request.argv) {
    commandLine += (commandLine.empty() ? "" : " ") + platform::quoteArgument(arg);
  }
  ChildFile input("NUL", false);
  ChildFile output(request.outputFile, true);
  ChildFile error(request.errorFile, true);
  OwnedHandle job(platform::makeChildJob());
  if (!input.open() || !output.open() || !error.open() || job.get() == nullptr) {
    outcome.startError = lastErrorText();
    return outcome;
  }
  const std::string folder = request.workDir.string();
  platform::ChildStart how{{input.handle(), output.handle(), error.handle()}, nullptr, folder.c_str()};
  PROCESS_INFORMATION info{};
  if (!platform::startInJob(commandLine, how, job.get(), info)) {
    outcome.startError = lastErrorText();
    return outcome;
  }
  OwnedHandle process(info.hProcess);
  OwnedHandle thread(info.hThread);
  if (ResumeThread(info.hThread) == static_cast<DWORD>(-1)) {
    outcome.startError = lastErrorText();
    TerminateJobObject(job.get(), 1);
    return outcome;
  }
  outcome.started = true;
  const DWORD cap = request.capMs < 0 ? 0 : static_cast<DWORD>(request.capMs);
  outcome.killedAtCap = WaitForSingleObject(info.hProcess, cap) == WAIT_TIMEOUT;
  // The program, if still there, and all that it left behind.
  TerminateJobObject(job.get(), 1);
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD exitCode = 0;
  if (!outcome.killedAtCap && GetExitCodeProcess(info.hProcess, &exitCode)) {
    outcome.exitCode = static_cast<int>(exitCode);
  }
  return outcome;
}

void endRunsOnInterrupt() {
  // Nothing to do here: every run is in a job that ends with its last
  // handle, and judge-all holds that handle; however judge-all ends, Ctrl-C
  // and Ctrl-Break included, the system closes it and ends the run.
}

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::filesystem::path ownProgramFolder(const char* argv0) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) return std::filesystem::path(path).parent_path();
  return std::filesystem::absolute(argv0).parent_path();
}

std::string programFileName(const std::string& name) { return name + ".exe"; }

bool isRunnable(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error);
}

}  // namespace judgeall
