// Starting a program in a given folder with its output going to files, over
// the process layer.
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

}  // namespace judgeall
