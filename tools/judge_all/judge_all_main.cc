// judge-all: judges one contestant over a set of herds and prints a table.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "command_line.h"
#include "judging.h"
#include "report.h"
#include "run_command.h"

namespace fs = std::filesystem;
using namespace judgeall;

namespace {

constexpr const char* kUsage =
    "usage: judge-all [options] CONTESTANT HERD...\n"
    "  CONTESTANT        the contestant's command line, as one argument (quote it);\n"
    "                    it runs in a fresh folder per herd that holds the herd as guess.in\n"
    "  HERD              a herd file, or a folder whose *.in files are judged in name order\n"
    "  --time-limit MS   time limit of one run in milliseconds (default 10000)\n"
    "  --jobs N          herds judged at the same time (default 1: timings are fairer alone)\n"
    "  --keep DIR        keep each herd's folder (guess.in, logfile.log, result.txt,\n"
    "                    runtimer.out) in DIR, which must be new or empty\n"
    "  --report FILE     write a report: JSON if FILE ends in .json, CSV otherwise\n"
    "  --tools DIR       folder of runtimer, relay and herdjudge (default: judge-all's own)\n"
    "Exit status: 0 when every herd was judged, 1 when a herd met a judge error or the\n"
    "report could not be written, 2 for a bad command line.\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string contestant;
  std::vector<std::string> herdArguments;
  int timeLimitMs = 10000;
  int jobs = 1;
  std::optional<fs::path> keep, report, tools;
};

int parseCount(const std::string& text, const std::string& option, int low, int high) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError(option + " wants a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + text + "\"");
  }
  return value;
}

Options parseArguments(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      std::exit(0);
    }
    if (arg.rfind("--", 0) != 0) {
      positional.push_back(arg);
      continue;
    }
    if (i + 1 == argc) throw UsageError(arg + " wants a value");
    const std::string value = argv[++i];
    if (arg == "--time-limit") options.timeLimitMs = parseCount(value, arg, 1, 3600000);
    else if (arg == "--jobs") options.jobs = parseCount(value, arg, 1, 64);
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

std::vector<fs::path> collectHerds(const std::vector<std::string>& arguments) {
  std::vector<fs::path> herds;
  for (const std::string& argument : arguments) {
    const fs::path path = argument;
    if (fs::is_directory(path)) {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(path)) {
        if (entry.is_regular_file() && entry.path().extension() == ".in") found.push_back(entry.path());
      }
      if (found.empty()) throw UsageError("no *.in herd files in " + argument);
      std::sort(found.begin(), found.end());
      herds.insert(herds.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(path)) {
      herds.push_back(path);
    } else {
      throw UsageError("no herd file or folder " + argument);
    }
  }
  return herds;
}

// The contestant runs in another folder, so a relative program path is
// made absolute here, and a program that cannot start is refused now.
std::string anchorContestant(const std::string& commandLine) {
  std::vector<std::string> words = platform::splitCommandLine(commandLine);
  if (words.empty()) throw UsageError("the contestant's command line is empty");
  if (words[0].find('/') != std::string::npos) {
    const fs::path program = fs::absolute(words[0]);
    if (!isRunnable(program)) throw UsageError("cannot run the contestant's program " + words[0]);
    words[0] = program.string();
  }
  std::string anchored;
  for (const std::string& word : words) anchored += (anchored.empty() ? "" : " ") + platform::quoteArgument(word);
  return anchored;
}

fs::path toolPath(const fs::path& folder, const std::string& name) {
  const fs::path path = fs::absolute(folder / programFileName(name));
  if (!isRunnable(path)) {
    throw UsageError("no runnable " + name + " in " + folder.string() + " (see --tools)");
  }
  return path;
}

fs::path makeWorkRoot(const Options& options) {
  if (options.keep) {
    fs::create_directories(*options.keep);
    if (!fs::is_empty(*options.keep)) {
      throw UsageError("the --keep folder " + options.keep->string() + " is not empty");
    }
    return fs::absolute(*options.keep);
  }
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path root = fs::temp_directory_path() / ("judge-all-" + std::to_string(entropy()));
    if (fs::create_directory(root)) return root;
  }
  throw std::runtime_error("cannot make a temporary folder");
}

std::string folderName(std::size_t index, std::size_t count, const fs::path& herd) {
  std::string number = std::to_string(index + 1);
  const std::size_t width = std::max<std::size_t>(3, std::to_string(count).size());
  number.insert(0, width - number.size(), '0');
  return number + "-" + herd.stem().string();
}

std::vector<HerdOutcome> judgeAll(const JudgeSetup& setup, const std::vector<fs::path>& herds,
                                  const fs::path& root, int jobs) {
  std::vector<HerdOutcome> outcomes(herds.size());
  std::atomic<std::size_t> next{0};
  std::mutex progressLock;
  std::size_t done = 0;
  const bool showProgress = stderrIsTerminal();
  auto worker = [&] {
    for (std::size_t i = next++; i < herds.size(); i = next++) {
      // Each herd has its own folder and its own slot: no run sees
      // another's files.
      outcomes[i] = judgeHerd(setup, herds[i], root / folderName(i, herds.size(), herds[i]));
      std::lock_guard lock(progressLock);
      ++done;
      if (showProgress) {
        std::cerr << "\rjudged " << done << " of " << herds.size() << ": " << outcomes[i].herd
                  << " " << verdictName(outcomes[i].verdict) << "\x1b[K" << std::flush;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int j = 1; j < std::min<int>(jobs, static_cast<int>(herds.size())); ++j) threads.emplace_back(worker);
  worker();
  for (auto& thread : threads) thread.join();
  if (showProgress) std::cerr << "\r\x1b[K" << std::flush;
  return outcomes;
}

bool writeReport(const Summary& summary, const fs::path& file) {
  // Written beside and renamed into place, so no half-written report stays.
  const fs::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary);
    if (file.extension() == ".json") writeJson(summary, out);
    else writeCsv(summary, out);
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(part, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(part, file, error);
  return !error;
}

int run(int argc, char** argv) {
  const Options options = parseArguments(argc, argv);
  const fs::path tools = options.tools.value_or(ownProgramFolder(argv[0]));
  JudgeSetup setup;
  setup.runtimer = toolPath(tools, "runtimer");
  setup.relay = toolPath(tools, "relay");
  setup.herdjudge = toolPath(tools, "herdjudge");
  setup.contestant = anchorContestant(options.contestant);
  setup.timeLimitMs = options.timeLimitMs;
  const std::vector<fs::path> herds = collectHerds(options.herdArguments);
  const fs::path root = makeWorkRoot(options);

  Summary summary{options.contestant, options.timeLimitMs, judgeAll(setup, herds, root, options.jobs)};
  printTable(summary, std::cout);
  if (options.keep) std::cout << "Transcripts and verdicts are kept in " << options.keep->string() << '\n';
  else fs::remove_all(root);

  bool reportWritten = true;
  if (options.report && !(reportWritten = writeReport(summary, *options.report))) {
    std::cerr << "judge-all: cannot write the report " << options.report->string() << '\n';
  }
  return summary.judgeErrors() == 0 && reportWritten ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const UsageError& error) {
    std::cerr << "judge-all: " << error.what() << "\n(judge-all --help lists the options)\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "judge-all: " << error.what() << '\n';
    return 2;
  }
}
