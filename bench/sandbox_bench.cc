// judge-all's sandbox, measured:
//
//  1. its start cost per run: a program that does nothing, started
//     directly and in its sandbox, in turns in the same run (and a third
//     arrangement given with --baseline "COMMAND LINE", such as the sandbox
//     of an older build); medians, ratios and differences;
//  2. the supervisor's own CPU time (from its report) against the run's
//     time and the CPU time of the whole run, for a run that idles and one
//     that holds much of its memory limit (the watchdog counts most often
//     near the limit);
//  3. how far memory attacks get: the most that the machine's available
//     memory dropped while each ran under a limit of 256 MB (the median of
//     five runs, and their range), and by how much that is above the
//     limit.
//
//   sandbox_bench [--baseline "COMMAND LINE"]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "available_memory.h"
#include "command_line.h"
#include "process.h"
#include "sandbox.h"
#include "sandbox_report.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double childrenCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Milliseconds from the start of `commandLine` in `folder` to its end, its
// output thrown away; negative when it cannot be started.
double runMs(const std::string& commandLine, const fs::path& folder) {
  platform::StartRequest request;
  request.commandLine = commandLine;
  request.folder = folder.string();
  request.output = platform::Stream::none();
  platform::Process child;
  platform::Failure failure;
  const auto start = Clock::now();
  if (!platform::start(request, child, failure)) return -1;
  if (platform::waitForExit(child, platform::kWaitForever, failure) != platform::WaitResult::Ended) return -1;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  platform::release(child);
  return ms;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Bench {
 public:
  explicit Bench(std::string baseline) : baseline_(std::move(baseline)) {
    folder_ = fs::temp_directory_path() / ("sandbox-bench-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    std::ofstream(folder_ / "guess.in") << "2 1\nX\nY\n";
  }
  ~Bench() { fs::remove_all(folder_); }

  // The sandboxed command line of `contestant` under `memoryMb`.
  std::string sandboxed(const std::vector<std::string>& contestant, int memoryMb) const {
    judgeall::SandboxedRun run;
    run.contestant = contestant;
    run.herdFile = folder_ / "guess.in";
    run.runDir = folder_;
    run.runsRoot = folder_;
    run.limits.memoryMb = memoryMb;
    return judgeall::sandboxedCommandLine(run);
  }

  sandboxreport::Report report() const { return sandboxreport::parse(readText(folder_ / judgeall::kSandboxReportFile)); }

  bool startCost() {
    const std::string program = std::string(HERDKIT_HELPER_DIR) + "/exits_at_once";
    struct Arrangement { const char* name; std::string commandLine; std::vector<double> ms; };
    std::vector<Arrangement> arrangements = {{"direct", platform::joinCommandLine({program}), {}},
                                             {"in its sandbox", sandboxed({program}, 1024), {}}};
    if (!baseline_.empty()) arrangements.push_back({"baseline", baseline_, {}});
    constexpr int kRuns = 31;
    for (int i = 0; i < kRuns; ++i) {
      for (Arrangement& arrangement : arrangements) arrangement.ms.push_back(runMs(arrangement.commandLine, folder_));
    }
    for (const Arrangement& arrangement : arrangements) {
      if (*std::min_element(arrangement.ms.begin(), arrangement.ms.end()) < 0) {
        std::printf("sandbox_bench: %s could not be started\n", arrangement.name);
        return false;
      }
    }
    std::printf("Sandbox start, a program that does nothing, median of %d runs in turns:\n", kRuns);
    const double direct = median(arrangements[0].ms);
    for (const Arrangement& arrangement : arrangements) {
      const double ms = median(arrangement.ms);
      std::printf("  %-16s %7.2f ms: %5.1fx direct, %6.2f ms more per run\n", arrangement.name, ms, ms / direct,
                  ms - direct);
    }
    if (arrangements.size() > 2) {
      std::printf("  in its sandbox / baseline: %.2fx\n", median(arrangements[1].ms) / median(arrangements[2].ms));
    }
    return true;
  }

  void supervisorCost(const char* what, const std::vector<std::string>& contestant, int memoryMb) {
    const double cpuBefore = childrenCpuMs();
    const double ms = runMs(sandboxed(contestant, memoryMb), folder_);
    const double runCpuMs = childrenCpuMs() - cpuBefore;
    const sandboxreport::Report done = report();
    const double supervisorMs = done.supervisorCpuUs / 1000.0, watchdogMs = done.watchdogCpuUs / 1000.0;
    std::printf("  %-34s %6.0f ms, %4lld counts, peak %4lld MiB; CPU: supervisor %5.1f ms (%4.2f%% of the run's "
                "time), of which the counts %5.1f ms (%4.2f%% of the run's time, %4.2f%% of its CPU)\n",
                what, ms, done.watchdogScans, done.peakKib / 1024, supervisorMs, 100 * supervisorMs / ms, watchdogMs,
                100 * watchdogMs / ms, 100 * watchdogMs / runCpuMs);
  }

  // The most that the machine's available memory dropped while one run of
  // `contestant` went on, in MiB.
  long long largestDropMib(const std::string& commandLine) {
    testsupport::AvailableMemory available;
    runMs(commandLine, folder_);
    return available.largestDropMib();
  }

  // The machine's other work moves its available memory both ways while
  // an attack runs: the median of several runs, and their range.
  void attack(const std::vector<std::string>& arguments) {
    constexpr int kLimitMb = 256;
    constexpr int kRuns = 5;
    std::vector<std::string> contestant = {std::string(HERDKIT_HELPER_DIR) + "/hostile_contestant"};
    contestant.insert(contestant.end(), arguments.begin(), arguments.end());
    std::vector<double> drops;
    int ended = 0;
    for (int i = 0; i < kRuns; ++i) {
      drops.push_back(static_cast<double>(largestDropMib(sandboxed(contestant, kLimitMb))));
      ended += report().wentOverMemory();
    }
    std::string name;
    for (const std::string& word : arguments) name += word + " ";
    const auto [least, most] = std::minmax_element(drops.begin(), drops.end());
    const double middle = median(drops);
    std::printf("  %-22s drop %5.0f MiB (%+5.0f MiB against the limit; %.0f to %.0f), ended at its limit %d of %d "
                "times\n",
                name.c_str(), middle, middle - kLimitMb, *least, *most, ended, kRuns);
  }

 private:
  std::string baseline_;
  fs::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string baseline;
  if (argc == 3 && std::strcmp(argv[1], "--baseline") == 0) baseline = argv[2];
  const std::string problem = judgeall::sandboxProblem();
  if (!problem.empty()) {
    std::printf("sandbox_bench: skipped: %s\n", problem.c_str());
    return 0;
  }
  Bench bench(baseline);
  if (!bench.startCost()) return 1;

  std::printf("The supervisor's CPU time (limit 1024 MB):\n");
  bench.supervisorCost("idle for a second", {"/bin/sleep", "1"}, 1024);
  bench.supervisorCost("holding 800 MiB (near its limit)",
                       {std::string(HERDKIT_HELPER_DIR) + "/hostile_contestant", "allocates", "800"}, 1024);

  std::printf("Memory attacks under a limit of 256 MB, the machine's available memory sampled every ms, 5 runs each:\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"spreads", "63", "200"}, {"fills-pipes", "63"}, {"maps-many", "63"},
        {"fills-scratch"}, {"holds-memfds", "64", "32"}}) {
    bench.attack(arguments);
  }
  return 0;
}
