// judge-all's needs of Windows beyond the process layer.
#include <io.h>

#include <cstdio>

#include "process_win32.h"
#include "run_command.h"

namespace judgeall {

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::filesystem::path ownProgramFolder(const char* argv0) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // GetModuleFileNameW returns MAX_PATH when the path was cut, so only a shorter length is used;
  // otherwise the folder comes from argv0 made absolute.
  if (length > 0 && length < MAX_PATH) return std::filesystem::path(path).parent_path();
  return std::filesystem::absolute(argv0).parent_path();
}

// Program files here carry the .exe suffix.
std::string programFileName(const std::string& name) { return name + ".exe"; }

bool isRunnable(const std::filesystem::path& file) {
  std::error_code error;
  // Only checks that a regular file exists; no execute permission is tested.
  return std::filesystem::is_regular_file(file, error);
}

}  // namespace judgeall
