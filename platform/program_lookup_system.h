// What the program lookup asks of each system (program_lookup_posix.cc,
// program_lookup_win32.cc); the rule itself is in program_lookup.cc.
#pragma once

#include <string>
#include <vector>

namespace platform::lookup {

// The folder list used when PATH is not set, and what separates its folders.
const char* defaultSearchPath();
char searchPathSeparator();

// Whether a program's name holds a folder of its own.
bool namesAFolder(const std::string& name);

// The files that a name may stand for in one folder (or, for a name with a
// folder, in its own), in the order tried.
std::vector<std::string> fileNames(const std::string& name);
std::string inFolder(const std::string& folder, const std::string& fileName);

// 0 when `file` is a program that the caller may start, else why not.
int whyNotRunnable(const std::string& file);

// Whether an error only says that no such file or folder is there.
bool isMissing(int error);
int missingFileError();

}  // namespace platform::lookup
