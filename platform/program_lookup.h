// Finding the file that a program's name stands for: one rule for the
// kit's launcher on POSIX systems and for every program of the kit that
// names a program before it starts it. It needs nothing but the C++
// library and the system's file calls, so that a small static program can
// link it alone (the library program_lookup).
#pragma once

#include <string>

namespace platform {

// Finds the file that runs for the program `name`.
//
// - A name with a folder in it (a '/'; on Windows also a '\' or a drive's
//   ':') is not looked up: that file alone is checked.
// - Any other name is looked for in each folder of `searchPath` in turn,
//   the folders separated by ':' (';' on Windows). An empty entry is
//   skipped: the current folder is searched only where the list names it
//   ("."), so that a bare name never runs a file of the current folder by
//   accident. A null `searchPath` (PATH not set at all) stands for
//   "/usr/local/bin:/usr/bin:/bin" on POSIX systems and for no folder on
//   Windows, where the system always sets PATH; a set but empty list holds
//   no folder.
// - A file counts when it is a regular file that the caller may execute; on
//   Windows, when its name also ends in .exe or .com (in any case), the
//   files that the system starts as programs. There a name that ends in
//   neither is tried with .exe, then .com, appended.
//
// Returns true with `file` set to the first file that counts (its folder
// and name joined, not made absolute). Returns false with `systemError` set
// to why (an errno value on POSIX, a GetLastError value on Windows): the
// reason of the first file found that does not count (EACCES for a file
// that may not be executed or a folder), else that there is no such file
// (ENOENT, ERROR_FILE_NOT_FOUND). An empty name names no file.
[[nodiscard]] bool findProgramAlong(const std::string& name, const char* searchPath, std::string& file,
                                    int& systemError);

// findProgramAlong with the caller's PATH.
[[nodiscard]] bool findProgram(const std::string& name, std::string& file, int& systemError);

}  // namespace platform
