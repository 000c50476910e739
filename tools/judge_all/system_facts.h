// What judge-all needs to know of the system it runs on and of its own
// program: where it lies, whether standard error is a terminal, and how the
// system names programs and finds them. Each platform has its own
// implementation file (system_facts_posix.cc, ...), chosen by CMake.
#pragma once

#include <filesystem>
#include <string>

namespace judgeall {

bool stderrIsTerminal();

// The folder that holds the running program.
std::filesystem::path ownProgramFolder(const char* argv0);

// The file name of a program as the platform writes it ("relay" here,
// "relay.exe" on Windows).
std::string programFileName(const std::string& name);

// The name of the program in `file`: its file name, without the .exe or
// .com that Windows' programs end in.
std::string programName(const std::filesystem::path& file);

// Whether `file` is a program that can be started.
bool isRunnable(const std::filesystem::path& file);

}  // namespace judgeall
