// Runs the program and arguments that it is given (quoted into one command
// line by the kit's own rules), with its own standard streams, and waits until a grandchild of that program has written its
// process id into "grandchild.started" (starts_grandchild does). It then
// ends the program by force (TerminateProcess) and prints whether that
// grandchild went with it: "grandchild ended" or "grandchild left running"
// (which it then ends itself, so that nothing outlives the scenario).
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

// How long to wait for the grandchild to start, and then to go: both well
// within the time that a scenario gives this program.
constexpr DWORD kStartPatienceMs = 15000;
constexpr DWORD kEndPatienceMs = 10000;

// The grandchild's process id once it has written it, or 0.
DWORD grandchildId() {
  for (DWORD waited = 0; waited < kStartPatienceMs; waited += 50) {
    DWORD id = 0;
    if (std::ifstream("grandchild.started") >> id) return id;
    Sleep(50);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string commandLine = platform::joinCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    std::printf("cannot start\n");
    return 2;
  }
  DWORD id = grandchildId();
  TerminateProcess(started.hProcess, 1);
  WaitForSingleObject(started.hProcess, INFINITE);
  if (id == 0) {
    std::printf("no grandchild\n");
    return 2;
  }
  HANDLE grandchild = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
  if (grandchild == nullptr || WaitForSingleObject(grandchild, kEndPatienceMs) == WAIT_OBJECT_0) {
    std::printf("grandchild ended\n");
    return 0;
  }
  TerminateProcess(grandchild, 1);
  std::printf("grandchild left running\n");
  return 0;
}
