// What judge-all knows of a POSIX system.
#include "system_facts.h"

#include <sys/stat.h>
#include <unistd.h>

namespace judgeall {

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::filesystem::path ownProgramFolder(const char* argv0) {
  std::error_code error;
  // /proc/self/exe gives the program's real path where /proc exists; otherwise argv0 is made
  // absolute against the working folder.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.parent_path();
  return std::filesystem::absolute(argv0).parent_path();
}

std::string programFileName(const std::string& name) { return name; }

std::string programName(const std::filesystem::path& file) { return file.filename().string(); }

bool isRunnable(const std::filesystem::path& file) {
  struct stat info{};
  // stat follows links, and S_ISREG rejects folders, whose execute bit access would also accept.
  return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0;
}

}  // namespace judgeall
