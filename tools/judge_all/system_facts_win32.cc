// What judge-all knows of Windows.
#include <io.h>

#include <cctype>
#include <cstdio>

#include "process_win32.h"
#include "system_facts.h"

namespace judgeall {

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::filesystem::path ownProgramFolder(const char* argv0) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) return std::filesystem::path(path).parent_path();
  return std::filesystem::absolute(argv0).parent_path();
}

std::string programFileName(const std::string& name) { return name + ".exe"; }

namespace {

// Only programs proper: the system would run a .bat or .cmd file through
// its command shell.
bool hasProgramExtension(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".exe" || extension == ".com";
}

}  // namespace

std::string programName(const std::filesystem::path& file) {
  return (hasProgramExtension(file) ? file.stem() : file.filename()).string();
}

bool isRunnable(const std::filesystem::path& file) {
  std::error_code error;
  return hasProgramExtension(file) && std::filesystem::is_regular_file(file, error);
}

}  // namespace judgeall
