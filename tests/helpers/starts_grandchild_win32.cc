// Starts a grandchild, which creates "grandchild.started" and then sleeps;
// both then sleep for a minute. The grandchild gets this program's standard
// output and error, so that they stay open for as long as it lives.
#include <windows.h>

#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "grandchild") {
    std::ofstream("grandchild.started") << GetCurrentProcessId() << '\n';
    Sleep(60000);
    return 0;
  }
  HANDLE self = GetCurrentProcess();
  HANDLE output = nullptr;
  HANDLE error = nullptr;
  DuplicateHandle(self, GetStdHandle(STD_OUTPUT_HANDLE), self, &output, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  DuplicateHandle(self, GetStdHandle(STD_ERROR_HANDLE), self, &error, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string commandLine = "\"" + std::string(program) + "\" grandchild";

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return 1;
  }
  Sleep(60000);
  return 0;
}
