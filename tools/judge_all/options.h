// judge-all's command line: its options, their defaults and the help text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sandbox.h"
#include "usage_error.h"

namespace judgeall {

// Where submissions of a contest come from, in the order given: one named
// command line (--submission NAME=COMMAND), or a folder whose executable
// files are submissions (--submissions DIR).
struct SubmissionSource {
  std::string name, command;     // --submission
  std::filesystem::path folder;  // --submissions; empty for --submission
};

struct Options {
  bool help = false;  // --help or -h: nothing else is set
  // The one-submission form: the contestant's command line; empty in the
  // contest form, which has submissionSources instead.
  std::string contestant;
  std::vector<SubmissionSource> submissionSources;
  std::vector<std::string> herdArguments;
  int timeLimitMs = 10000;
  int jobs = 1;
  int memoryLimitMb = SandboxLimits{}.memoryMb;
  bool sandboxed = true;
  // --herd-on-stdin: the herd comes first on the contestant's standard
  // input, as the contest systems' packages send it, and no guess.in.
  bool herdOnStdin = false;
  // --resume: the --keep folder may hold the runs of an earlier call;
  // --rejudge HERD: those of these herds are judged again (implies --resume).
  bool resume = false;
  std::vector<std::string> rejudge;
  std::optional<std::filesystem::path> keep, report, tools, html;

  bool contest() const { return !submissionSources.empty(); }
};

// What --help prints.
const char* usageText();

// Why `name` cannot name a submission, or empty when it can: 1 to 64
// letters, digits and . _ + -, not starting with a dot.
std::string whyNotSubmissionName(const std::string& name);

// Reads the arguments after the program's name; a bad command line throws a
// UsageError that names what is wrong. --help stops the reading where it
// stands.
Options parseArguments(const std::vector<std::string>& arguments);

}  // namespace judgeall
