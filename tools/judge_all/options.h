// judge-all's command line: its options, their defaults and the help text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sandbox.h"
#include "usage_error.h"

namespace judgeall {

struct Options {
  bool help = false;  // --help or -h: nothing else is set
  std::string contestant;
  std::vector<std::string> herdArguments;
  int timeLimitMs = 10000;
  int jobs = 1;
  int memoryLimitMb = SandboxLimits{}.memoryMb;
  bool sandboxed = true;
  std::optional<std::filesystem::path> keep, report, tools;
};

// What --help prints.
const char* usageText();

// Reads the arguments after the program's name; a bad command line throws a
// UsageError that names what is wrong. --help stops the reading where it
// stands.
Options parseArguments(const std::vector<std::string>& arguments);

}  // namespace judgeall
