// judge-sandbox's command line, the same on every system:
//
//   judge-sandbox --report FILE --stderr FILE [--herd FILE] [--stdin-prefix FILE]
//                 [--memory-mb N] [--processes N] [--file-mb N] [--scratch-mb N]
//                 [--open-files N] [--user ID] [--expose DIR]... [--hide DIR]...
//                 [--folder DIR] [--no-isolation] -- PROGRAM [ARG...]
//
// Each system takes what it can give and refuses the rest with a reason
// (main_linux.cc, main_win32.cc). This header includes no OS header.
#pragma once

#include <string>
#include <vector>

namespace judgesandbox {

// The most that --stdin-prefix may put before the dialogue.
inline constexpr long long kMaxStdinPrefixBytes = 1 << 20;

struct Options {
  std::string reportFile;       // the run's report (sandbox_report.h), made afresh
  std::string stderrFile;       // the first bytes of the contestant's standard error
  std::string herdFile;         // copied in as guess.in; empty: none
  std::string stdinPrefixFile;  // its bytes come first on the contestant's standard input
  long long memoryMb = 1024;    // all that the run holds at once; 0: no limit
  long long processes = 64;     // processes and threads at once
  long long fileMb = 64;        // the largest file it may write
  long long scratchMb = 64;     // its writable folders together
  long long openFiles = 256;    // open files of one process
  long long user = -1;          // the run's own user (Linux as root); -1: none
  std::vector<std::string> exposed;  // folders shown read-only
  std::vector<std::string> hidden;   // folders shown empty
  std::string folder;           // its working folder, where the system needs one made
  bool isolated = true;         // false: the supervisor alone, for a trusted program
  std::vector<std::string> program;  // PROGRAM and its arguments
};

// The options of a command line without the program's own name; throws
// std::invalid_argument with the reason for a line of no valid form.
Options parseOptions(const std::vector<std::string>& arguments);

// The options, as --help lists them.
extern const char* const kUsage;

// The options as arguments that parseOptions reads back: judge-all writes
// its command line of judge-sandbox with them, and one step of
// judge-sandbox hands them to the next.
std::vector<std::string> optionArguments(const Options& options);

}  // namespace judgesandbox
