// The sandbox in which judge-all runs every contestant: its own user
// without rights, no network, limits on memory, processes and file size,
// a working folder of its own with the herd as a read-only guess.in, and
// nothing of the grader's folder or of any other run within reach.
//
// judge-all only builds the command line of the sandboxed contestant here;
// relay starts it as its first child like any other command line. Each
// system has its own implementation file (sandbox_linux.cc, ...), chosen by
// CMake; this header includes no OS header.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace judgeall {

// What one sandboxed run may use. The memory limit is judge-all's
// --memory-limit; the others are fixed.
struct SandboxLimits {
  int memoryMb = 1024;   // memory of one process; 0: no limit
  int processes = 64;    // processes and threads at a time
  int fileSizeMb = 64;   // the largest file it may write
  int scratchMb = 64;    // room for its scratch files
};

struct SandboxedRun {
  // The contestant's program and arguments; the program is an absolute
  // path or a bare name looked up along PATH inside the sandbox. Arguments
  // that are absolute paths of existing files or folders are made visible
  // read-only at the same paths (a script, a class folder).
  std::vector<std::string> contestant;
  std::filesystem::path herdFile;   // shown read-only as guess.in
  // A path for this run outside the grader's folder, not made yet: a system
  // that cannot give the contestant a private folder otherwise makes it
  // there (judge-all removes it with the run's folders unless --keep).
  std::filesystem::path scratchDir;
  // judge-all's folder of all runs: never visible in the sandbox.
  std::filesystem::path runsRoot;
  int slot = 0;  // which of the runs under way at once (0 to jobs - 1)
  SandboxLimits limits;
};

// Empty when sandboxed runs can be made here; otherwise one line that says
// what is missing (naming the package to install where there is one).
// It tries one sandboxed run of a program that does nothing.
std::string sandboxProblem();

// The command line that runs the contestant in its sandbox, split by the
// rules of command_line.h, for relay to start as its first child.
std::string sandboxedCommandLine(const SandboxedRun& run);

}  // namespace judgeall
