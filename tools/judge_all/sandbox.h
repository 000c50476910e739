// The sandbox in which judge-all runs every contestant: its own user
// without rights, no network, one memory limit for all that the run holds,
// limits on processes, open files and file size, a working folder of its
// own with the herd as a read-only guess.in, and nothing of the grader's
// folder or of any other run within reach.
//
// judge-all only builds the command line of the sandboxed contestant here:
// the kit's judge-sandbox (tools/judge_sandbox), which relay starts as its
// first child like any other command line, and which writes its report of
// the run into the run's folder. Each system has its own implementation
// file (sandbox_linux.cc, ...), chosen by CMake; this header includes no OS
// header.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sandbox_options.h"

namespace judgeall {

// What one sandboxed run may use. The memory limit is judge-all's
// --memory-limit; the others are fixed.
struct SandboxLimits {
  int memoryMb = 1024;   // all that the run holds at once; 0: no limit
  int processes = 64;    // processes and threads at a time
  int fileSizeMb = 64;   // the largest file it may write
  int scratchMb = 64;    // room for its scratch files, all folders together
  int openFiles = 256;   // open files of one process
};

// The files of the sandbox in the run's folder.
inline constexpr const char* kSandboxReportFile = "sandbox.report";
inline constexpr const char* kContestantStderrFile = "contestant.stderr";

struct SandboxedRun {
  // The contestant's program and arguments; the program is an absolute
  // path or a bare name looked up along PATH inside the sandbox. Arguments
  // that are absolute paths of existing files or folders are made visible
  // read-only at the same paths (a script, a class folder).
  std::vector<std::string> contestant;
  std::filesystem::path herdFile;   // copied in as a read-only guess.in
  // The run's folder, where the report and the contestant's standard error
  // are written; the contestant never sees it.
  std::filesystem::path runDir;
  // A path for this run outside the grader's folder, not made yet: a system
  // that cannot give the contestant a private folder otherwise makes it
  // there (judge-all removes it with the run's folders unless --keep).
  std::filesystem::path scratchDir;
  // judge-all's folder of all runs: never visible in the sandbox.
  std::filesystem::path runsRoot;
  // Folders shown read-only besides those of the command line (a virtual
  // environment, a runtime installed elsewhere).
  std::vector<std::filesystem::path> exposedFolders;
  // A file whose bytes the contestant reads first on its standard input,
  // before the dialogue; empty: none.
  std::filesystem::path stdinPrefixFile;
  int slot = 0;  // which of the runs under way at once (0 to jobs - 1)
  SandboxLimits limits;
  // False: the contestant runs as the judge, in the run's folder, without
  // limits (--no-sandbox); its end, standard error and memory are still
  // reported.
  bool isolated = true;
};

// Empty when sandboxed runs can be made here; otherwise one line that says
// what is missing (naming the package to install where there is one).
// It tries one sandboxed run of a program that does nothing.
std::string sandboxProblem();

// Whether the sandbox of `run` shows `path`, an absolute path of the
// judge's machine, to the contestant: the system folders, the paths of its
// command line and the exposed folders, and /proc and /dev, which it makes
// afresh (its scratch folders hold nothing of the judge's). Everything,
// for a system whose sandbox hides no file.
bool sandboxShows(const SandboxedRun& run, const std::filesystem::path& path);

// The command line that runs the contestant in its sandbox, split by the
// rules of command_line.h, for relay to start as its first child.
std::string sandboxedCommandLine(const SandboxedRun& run);

// For the systems' files: judge-sandbox's options for a run, as far as
// they are the same on every system, and its command line as words.
judgesandbox::Options sandboxOptions(const SandboxedRun& run);
std::vector<std::string> judgeSandboxWords(const std::filesystem::path& judgeSandbox,
                                           const judgesandbox::Options& options);

}  // namespace judgeall
