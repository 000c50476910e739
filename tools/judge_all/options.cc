/*
 * Turns judge-all's command line into an Options value, or throws UsageError with a message naming
 * the bad argument. parseArguments walks the arguments once: three flags take no value, every
 * other "--" option takes the next argument, and anything else is positional. Checks that span
 * several options run after the loop. Then the positionals become either all herds, in a contest,
 * or a contestant command followed by herds. namedSubmission relies on whyNotSubmissionName, which
 * is also visible outside.
 */
#include "options.h"

#include <charconv>

namespace judgeall {
namespace {

constexpr const char* kUsage =
    "usage: judge-all [options] CONTESTANT HERD...\n"
    "       judge-all [options] --submission NAME=COMMAND... HERD...\n"
    "       judge-all [options] --submissions DIR HERD...\n"
    "  CONTESTANT        the contestant's command line, as one argument (quote it);\n"
    "                    it runs in a fresh folder per herd that holds the herd as guess.in\n"
    "  HERD              a herd file, or a folder whose *.in files are judged in name order\n"
    "  --submission NAME=COMMAND\n"
    "                    a submission of a contest: its name (1 to 64 letters, digits and\n"
    "                    . _ + -) and command line; repeat it for each; the standings follow\n"
    "  --submissions DIR each executable file in DIR is a submission named after the file\n"
    "  --time-limit MS   time limit of one run in milliseconds (default 10000)\n"
    "  --jobs N          runs judged at the same time (default 1: timings are fairer alone)\n"
    "  --keep DIR        keep each run's folder (guess.in, logfile.log, result.txt,\n"
    "                    runtimer.out, runtimer.err, sandbox.report, contestant.stderr,\n"
    "                    judged.txt) in DIR, which must be new or empty unless --resume\n"
    "                    is given\n"
    "  --resume          judge only the runs that the --keep folder does not hold whole\n"
    "  --rejudge HERD    judge the runs on HERD again into the --keep folder (implies\n"
    "                    --resume); repeat it for more herds\n"
    "  --report FILE     write a report: JSON if FILE ends in .json, CSV otherwise\n"
    "  --html DIR        write the HTML report into DIR: the standings, a page per\n"
    "                    submission and a page per run with its dialogue\n"
    "  --tools DIR       folder of runtimer, relay and herdjudge (default: judge-all's own)\n"
    "  --memory-limit MB all that a contestant's run may hold at once (default 1024;\n"
    "                    0: no limit)\n"
    "  --no-sandbox      run the contestant as yourself, in the grader's folder: only for\n"
    "                    trusted programs, since scores can then be forged\n"
    "  --herd-on-stdin   give the herd on the contestant's standard input, before the\n"
    "                    dialogue, as the contest systems' packages do (kept as herd.stdin),\n"
    "                    and no guess.in; not with --no-sandbox\n"
    "Ctrl-C or a termination request stops judging: the runs under way are ended and not\n"
    "counted; the table and the reports show what was judged.\n"
    "Exit status: 0 when every run was judged, 1 when a run met a judge error, a herd\n"
    "cannot be judged or a report could not be written, 2 for a bad command line,\n"
    "130 when interrupted.\n";

// Parses a decimal int within the given bounds. Trailing characters ("10ms"), a "+" sign, leading
// spaces and numbers beyond int all fail. For example, "--jobs 65" throws "--jobs wants a number
// from 1 to 64, not "65"".
int parseCount(const std::string& text, const std::string& option, int low, int high) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError(option + " wants a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + text + "\"");
  }
  return value;
}

// 0 turns the limit off.
int parseMemoryLimit(const std::string& text) {
  const int mb = parseCount(text, "--memory-limit", 0, 65536);
  // 1 to 15 pass parseCount but are refused here; 0 and 16 are accepted.
  if (mb > 0 && mb < 16) throw UsageError("--memory-limit wants 0 (no limit) or 16 to 65536 MB, not \"" + text + "\"");
  return mb;
}

}  // namespace

const char* usageText() { return kUsage; }

// Returns an empty string for an acceptable name, otherwise the reason, which goes into the error
// message. The checks run in order, so "" is reported as empty, not as anything else. A dot is
// allowed inside a name but not first. Bytes outside ASCII count as other characters.
std::string whyNotSubmissionName(const std::string& name) {
  if (name.empty()) return "it is empty";
  if (name.size() > 64) return "it is longer than 64 characters";
  if (name[0] == '.') return "it starts with a dot";
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain && c != '.' && c != '_' && c != '+' && c != '-')
      return "it holds a character other than letters, digits and . _ + -";
  }
  return "";
}

namespace {

SubmissionSource namedSubmission(const std::string& value) {
  // Splits at the first '=', so the command may hold more: "a=b=c" names submission a with command
  // "b=c".
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos) throw UsageError("--submission wants NAME=COMMAND, not \"" + value + "\"");
  // Only name and command are filled; --submissions fills only the third member, with its folder.
  SubmissionSource source{value.substr(0, equals), value.substr(equals + 1), {}};
  if (const std::string why = whyNotSubmissionName(source.name); !why.empty())
    throw UsageError("--submission: the name \"" + source.name + "\" cannot name a submission: " + why);
  if (source.command.empty()) throw UsageError("--submission " + source.name + "= has no command line");
  return source;
}

}  // namespace

Options parseArguments(const std::vector<std::string>& arguments) {
  Options options;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // Help wins wherever it appears. It returns a fresh Options and checks no later argument.
    if (arg == "--help" || arg == "-h") {
      Options help;
      help.help = true;
      return help;
    }
    // Anything not starting with "--" is positional, including a lone "-" and short options other
    // than -h.
    if (arg.rfind("--", 0) != 0) {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--no-sandbox") {
      options.sandboxed = false;
      continue;
    }
    if (arg == "--resume") {
      options.resume = true;
      continue;
    }
    if (arg == "--herd-on-stdin") {
      options.herdOnStdin = true;
      continue;
    }
    // Every remaining option takes the next argument even if it starts with "--": "--keep
    // --resume" keeps into a folder named "--resume".
    if (i + 1 == arguments.size()) throw UsageError(arg + " wants a value");
    const std::string& value = arguments[++i];
    // A repeated single-value option keeps its last value, while --submission, --submissions and
    // --rejudge accumulate.
    if (arg == "--time-limit") options.timeLimitMs = parseCount(value, arg, 1, 3600000);
    else if (arg == "--jobs") options.jobs = parseCount(value, arg, 1, 64);
    else if (arg == "--memory-limit") options.memoryLimitMb = parseMemoryLimit(value);
    else if (arg == "--keep") options.keep = value;
    else if (arg == "--report") options.report = value;
    else if (arg == "--html") options.html = value;
    else if (arg == "--tools") options.tools = value;
    else if (arg == "--submission") options.submissionSources.push_back(namedSubmission(value));
    else if (arg == "--submissions") options.submissionSources.push_back({"", "", value});
    else if (arg == "--rejudge") options.rejudge.push_back(value);
    else throw UsageError("unknown option \"" + arg + "\"");
  }
  // This runs before the --keep check, so --rejudge without --keep is reported under the name
  // --rejudge.
  if (!options.rejudge.empty()) options.resume = true;
  // Without the sandbox the contestant runs in the grader's folder, where
  // the grader's guess.in would be in its sight after all.
  if (options.herdOnStdin && !options.sandboxed) {
    throw UsageError("--herd-on-stdin needs the sandbox: with --no-sandbox the contestant runs in the grader's "
                     "folder, which holds guess.in");
  }
  if (options.resume && !options.keep) {
    throw UsageError(std::string(options.rejudge.empty() ? "--resume" : "--rejudge") +
                     " wants the --keep folder of the runs");
  }
  // When contest() holds, every positional is a herd and none is a contestant command.
  if (options.contest()) {
    if (positional.empty()) throw UsageError("at least one herd is needed");
    options.herdArguments = positional;
    return options;
  }
  // Otherwise the first positional is the contestant's whole command line, and at least one herd
  // must follow it.
  if (positional.size() < 2) throw UsageError("a contestant command line and at least one herd are needed");
  options.contestant = positional[0];
  options.herdArguments.assign(positional.begin() + 1, positional.end());
  return options;
}

}  // namespace judgeall
