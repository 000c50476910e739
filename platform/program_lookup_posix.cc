// The program lookup on POSIX systems: folders separated by ':', names
// taken as they are.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "program_lookup_system.h"

namespace platform::lookup {

const char* defaultSearchPath() { return "/usr/local/bin:/usr/bin:/bin"; }

char searchPathSeparator() { return ':'; }

bool namesAFolder(const std::string& name) { return name.find('/') != std::string::npos; }

std::vector<std::string> fileNames(const std::string& name) { return {name}; }

std::string inFolder(const std::string& folder, const std::string& fileName) { return folder + "/" + fileName; }

int whyNotRunnable(const std::string& file) {
  if (access(file.c_str(), X_OK) != 0) return errno;
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return errno;
  return S_ISREG(info.st_mode) ? 0 : EACCES;  // what execve says of a folder
}

// A folder of the list that is a file is no folder there either.
bool isMissing(int error) { return error == ENOENT || error == ENOTDIR; }

int missingFileError() { return ENOENT; }

}  // namespace platform::lookup
