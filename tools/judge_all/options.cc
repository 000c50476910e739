#include "options.h"

#include <charconv>

namespace judgeall {
namespace {

constexpr const char* kUsage =
    "usage: judge-all [options] CONTESTANT HERD...\n"
    "  CONTESTANT        the contestant's command line, as one argument (quote it);\n"
    "                    it runs in a fresh folder per herd that holds the herd as guess.in\n"
    "  HERD              a herd file, or a folder whose *.in files are judged in name order\n"
    "  --time-limit MS   time limit of one run in milliseconds (default 10000)\n"
    "  --jobs N          herds judged at the same time (default 1: timings are fairer alone)\n"
    "  --keep DIR        keep each herd's folder (guess.in, logfile.log, result.txt,\n"
    "                    runtimer.out, runtimer.err, sandbox.report, contestant.stderr)\n"
    "                    in DIR, which must be new or empty\n"
    "  --report FILE     write a report: JSON if FILE ends in .json, CSV otherwise\n"
    "  --tools DIR       folder of runtimer, relay and herdjudge (default: judge-all's own)\n"
    "  --memory-limit MB all that a contestant's run may hold at once (default 1024;\n"
    "                    0: no limit)\n"
    "  --no-sandbox      run the contestant as yourself, in the grader's folder: only for\n"
    "                    trusted programs, since scores can then be forged\n"
    "Exit status: 0 when every herd was judged, 1 when a herd met a judge error or the\n"
    "report could not be written, 2 for a bad command line.\n";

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
  if (mb > 0 && mb < 16) throw UsageError("--memory-limit wants 0 (no limit) or 16 to 65536 MB, not \"" + text + "\"");
  return mb;
}

}  // namespace

const char* usageText() { return kUsage; }

Options parseArguments(const std::vector<std::string>& arguments) {
  Options options;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg == "--help" || arg == "-h") {
      Options help;
      help.help = true;
      return help;
    }
    if (arg.rfind("--", 0) != 0) {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--no-sandbox") {
      options.sandboxed = false;
      continue;
    }
    if (i + 1 == arguments.size()) throw UsageError(arg + " wants a value");
    const std::string& value = arguments[++i];
    if (arg == "--time-limit") options.timeLimitMs = parseCount(value, arg, 1, 3600000);
    else if (arg == "--jobs") options.jobs = parseCount(value, arg, 1, 64);
    else if (arg == "--memory-limit") options.memoryLimitMb = parseMemoryLimit(value);
    else if (arg == "--keep") options.keep = value;
    else if (arg == "--report") options.report = value;
    else if (arg == "--tools") options.tools = value;
    else throw UsageError("unknown option \"" + arg + "\"");
  }
  if (positional.size() < 2) throw UsageError("a contestant command line and at least one herd are needed");
  options.contestant = positional[0];
  options.herdArguments.assign(positional.begin() + 1, positional.end());
  return options;
}

}  // namespace judgeall
