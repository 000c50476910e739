// Starting a program in a given folder with its output going to files, over
// the process layer (run_command.cc), and the little else that judge-all
// needs of the operating system: each platform has its own implementation
// file for that (run_command_posix.cc, ...), chosen by CMake.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace judgeall {

struct CommandRequest {
  std::vector<std::string> argv;        // argv[0] is a path to the program
  std::filesystem::path workDir;        // the program's current directory
  std::filesystem::path outputFile;     // receives its standard output
  std::filesystem::path errorFile;      // receives its standard error
  int capMs = 0;                        // it is killed after this long
};

struct CommandOutcome {
  bool started = false;
  std::string startError;  // why it did not start
  int exitCode = -1;       // -1 when it did not exit normally
  bool killedAtCap = false;
};

// Runs the program with empty standard input and waits for it. When it has
// ended, whatever it started and left behind is ended too, so that no
// process of one herd's run outlives it; and it dies with judge-all, so an
// interrupt of judge-all (Ctrl-C, a termination request) ends it as well.
// A failure of the system to start, wait for or end it comes back as a
// start error.
CommandOutcome runCommand(const CommandRequest& request);

bool stderrIsTerminal();

// The folder that holds the running program.
std::filesystem::path ownProgramFolder(const char* argv0);

// The file name of a program as the platform writes it ("relay" here,
// "relay.exe" on Windows).
std::string programFileName(const std::string& name);

// What separates the folders in PATH: ':' on POSIX systems, ';' on Windows.
char pathListSeparator();

// Whether `file` is a program that can be started.
bool isRunnable(const std::filesystem::path& file);

}  // namespace judgeall
