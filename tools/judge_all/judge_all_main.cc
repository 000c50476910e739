// judge-all: judges one contestant over a set of herds and prints a table.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "command_line.h"
#include "judging.h"
#include "report.h"
#include "system_facts.h"
#include "sandbox.h"
#include "shown_text.h"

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
    "  --memory-limit MB memory of one contestant process in the sandbox (default 1024;\n"
    "                    0: no limit)\n"
    "  --no-sandbox      run the contestant as yourself, in the grader's folder: only for\n"
    "                    trusted programs, since scores can then be forged\n"
    "Exit status: 0 when every herd was judged, 1 when a herd met a judge error or the\n"
    "report could not be written, 2 for a bad command line.\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SandboxMissing : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string contestant;
  std::vector<std::string> herdArguments;
  int timeLimitMs = 10000;
  int jobs = 1;
  int memoryLimitMb = SandboxLimits{}.memoryMb;
  bool sandboxed = true;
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

// 0 turns the limit off, for runtimes that reserve far more address space
// than they use.
int parseMemoryLimit(const std::string& text) {
  const int mb = parseCount(text, "--memory-limit", 0, 65536);
  if (mb > 0 && mb < 16) throw UsageError("--memory-limit wants 0 (no limit) or 16 to 65536 MB, not \"" + text + "\"");
  return mb;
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
    if (arg == "--no-sandbox") {
      options.sandboxed = false;
      continue;
    }
    if (i + 1 == argc) throw UsageError(arg + " wants a value");
    const std::string value = argv[++i];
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

// Why `program` cannot be started, or empty when it can.
std::string whyNotRunnable(const fs::path& program) {
  std::error_code error;
  if (!fs::exists(program, error)) return "there is no such file";
  if (fs::is_directory(program, error)) return "it is a folder";
  if (!isRunnable(program)) return "it is not executable (chmod +x " + program.string() + ")";
  return "";
}

// Looks a bare program name up along PATH, as a shell would.
std::optional<fs::path> findAlongPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, pathListSeparator());) {
    if (folder.empty()) continue;
    // On Windows a program may be named without its .exe.
    for (const fs::path& file : {fs::path(folder) / name, fs::path(folder) / programFileName(name)}) {
      if (isRunnable(file)) return fs::absolute(file);
    }
  }
  return std::nullopt;
}

// The contestant runs in another folder (in its sandbox, where only the
// system and the files of its command line are visible), so its program
// is made an absolute path here, and so is every argument that names a file
// or folder relative to the current one. A program that cannot start is
// refused now, with the reason and what to try.
std::vector<std::string> anchorContestant(const std::string& commandLine) {
  std::vector<std::string> words = platform::splitCommandLine(commandLine);
  if (words.empty()) throw UsageError("the contestant's command line is empty");
  const std::string program = words[0];
  if (fs::path(program).has_parent_path()) {
    const std::string why = whyNotRunnable(fs::absolute(program));
    if (!why.empty()) throw UsageError("cannot run the contestant's program " + program + ": " + why);
    words[0] = fs::absolute(program).lexically_normal().string();
  } else if (auto found = findAlongPath(program)) {
    words[0] = found->string();
  } else {
    std::error_code error;
    const bool here = fs::exists(program, error);
    throw UsageError("cannot run the contestant's program " + program + ": no program of that name along PATH" +
                     (here ? "; for the one in the current folder write ./" + program : ""));
  }
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::error_code error;
    if (!words[i].empty() && words[i][0] != '/' && words[i][0] != '-' && fs::exists(words[i], error)) {
      words[i] = fs::absolute(words[i]).lexically_normal().string();
    }
  }
  return words;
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

// The progress line on a terminal: the herds being judged, how long each
// has run, and how many of all are done. It is redrawn in place on standard
// error every half second and wiped before anything else is printed, so
// that neither the table nor a redirected output sees it.
class Progress {
 public:
  Progress(std::size_t total, bool shown) : total_(total), shown_(shown) {
    if (shown_) ticker_ = std::thread([this] { tick(); });
  }
  ~Progress() {
    {
      std::lock_guard lock(lock_);
      finished_ = true;
    }
    wake_.notify_all();
    if (ticker_.joinable()) ticker_.join();
    if (shown_) std::cerr << "\r\x1b[K" << std::flush;
  }

  void started(std::size_t slot, const std::string& herd) {
    std::lock_guard lock(lock_);
    running_[slot] = {herd, Clock::now()};
  }
  void ended(std::size_t slot) {
    std::lock_guard lock(lock_);
    running_.erase(slot);
    ++done_;
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Run {
    std::string herd;
    Clock::time_point since;
  };

  void tick() {
    std::unique_lock lock(lock_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return finished_; })) draw();
  }

  void draw() {
    std::string line = "judging";
    int listed = 0;
    for (const auto& [slot, run] : running_) {
      if (listed++ == 2) {
        line += " and " + std::to_string(running_.size() - 2) + " more";
        break;
      }
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - run.since).count();
      line += (listed > 1 ? ", " : " ") + shownText(run.herd).substr(0, 40) + " (" + std::to_string(seconds) + " s)";
    }
    line += "; " + std::to_string(done_) + " of " + std::to_string(total_) + " herds done";
    std::cerr << "\r" << line << "\x1b[K" << std::flush;
  }

  const std::size_t total_;
  const bool shown_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool finished_ = false;
  std::size_t done_ = 0;
  std::map<std::size_t, Run> running_;
  std::thread ticker_;
};

std::vector<HerdOutcome> judgeAll(const JudgeSetup& setup, const std::vector<fs::path>& herds,
                                  const fs::path& root, int jobs) {
  std::vector<HerdOutcome> outcomes(herds.size());
  std::atomic<std::size_t> next{0};
  Progress progress(herds.size(), stderrIsTerminal());
  // Each worker has a slot of its own, which its sandboxed runs use.
  auto worker = [&](int slot) {
    for (std::size_t i = next++; i < herds.size(); i = next++) {
      // Each herd has its own folder: no run sees another's files.
      progress.started(slot, herds[i].filename().string());
      outcomes[i] = judgeHerd(setup, herds[i], root / folderName(i, herds.size(), herds[i]), slot);
      progress.ended(slot);
    }
  };
  std::vector<std::thread> threads;
  for (int j = 1; j < std::min<int>(jobs, static_cast<int>(herds.size())); ++j) threads.emplace_back(worker, j);
  worker(0);
  for (auto& thread : threads) thread.join();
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
  setup.sandboxed = options.sandboxed;
  setup.limits.memoryMb = options.memoryLimitMb;
  const std::vector<fs::path> herds = collectHerds(options.herdArguments);
  if (!options.sandboxed) {
    std::cerr << "judge-all: warning: --no-sandbox: the contestant runs as you, beside the grader's files;"
                 " it can forge its score\n";
  } else if (const std::string problem = sandboxProblem(); !problem.empty()) {
    throw SandboxMissing(problem);
  }
  const fs::path root = makeWorkRoot(options);
  setup.runsRoot = root;

  Summary summary{options.contestant, options.timeLimitMs, judgeAll(setup, herds, root, options.jobs)};
  printTable(summary, std::cout);
  if (options.keep) {
    std::cout << "Transcripts and verdicts are kept in " << options.keep->string() << '\n';
  } else {
    fs::remove_all(root);
    // The folders are gone: the report names none.
    for (HerdOutcome& herd : summary.herds) herd.workDir.clear();
  }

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
  } catch (const SandboxMissing& error) {
    std::cerr << "judge-all: " << error.what() << " (or judge with --no-sandbox, where scores can be forged)\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "judge-all: " << error.what() << '\n';
    return 2;
  }
}
