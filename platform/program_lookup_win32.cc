// The program lookup on Windows: folders separated by ';', and only .exe
// and .com files count, the programs that the system starts.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cctype>

#include "program_lookup_system.h"

namespace platform::lookup {
namespace {

bool endsInProgramExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string extension = name.substr(name.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".exe" || extension == ".com";
}

}  // namespace

const char* defaultSearchPath() { return ""; }

char searchPathSeparator() { return ';'; }

bool namesAFolder(const std::string& name) { return name.find_first_of("/\\:") != std::string::npos; }

std::vector<std::string> fileNames(const std::string& name) {
  if (endsInProgramExtension(name)) return {name};
  return {name + ".exe", name + ".com"};
}

std::string inFolder(const std::string& folder, const std::string& fileName) {
  const char last = folder.back();
  return last == '\\' || last == '/' ? folder + fileName : folder + "\\" + fileName;
}

int whyNotRunnable(const std::string& file) {
  const DWORD attributes = GetFileAttributesA(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
  // The name ends in .exe or .com (fileNames sees to that); a folder may too.
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? ERROR_ACCESS_DENIED : 0;  // what CreateProcess says of a folder
}

bool isMissing(int error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

int missingFileError() { return ERROR_FILE_NOT_FOUND; }

}  // namespace platform::lookup
