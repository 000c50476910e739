// Creating (or emptying) "result.txt" in the current directory, as a plain
// file of its own: never through a symbolic link, never into a file of
// other names or into a pipe. Each platform has its own file; CMake
// compiles one of them.
#pragma once

#include <cstdio>
#include <string>

namespace herdjudge {

// The opened file, or null with the reason in `why`.
std::FILE* openResultFile(const char* name, std::string& why);

}  // namespace herdjudge
