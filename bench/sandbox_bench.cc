// The start cost of judge-all's sandbox per run: a program that does
// nothing, started directly and in its sandbox, in turns in the same run.
// Prints both medians, their ratio and their difference.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "process.h"
#include "sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Milliseconds from the start of `commandLine` to its end; negative when
// it cannot be started.
double runMs(const std::string& commandLine) {
  platform::StartRequest request;
  request.commandLine = commandLine;
  platform::Process child;
  platform::Failure failure;
  const auto start = Clock::now();
  if (!platform::start(request, child, failure)) return -1;
  if (platform::waitForExit(child, platform::kWaitForever, failure) != platform::WaitResult::Ended) return -1;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  platform::release(child);
  return ms;
}

}  // namespace

int main() {
  const std::string problem = judgeall::sandboxProblem();
  if (!problem.empty()) {
    std::printf("sandbox_bench: skipped: %s\n", problem.c_str());
    return 0;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("sandbox-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "guess.in") << "2 1\nX\nY\n";

  const std::string program = std::string(HERDKIT_HELPER_DIR) + "/exits_at_once";
  judgeall::SandboxedRun run;
  run.contestant = {program};
  run.herdFile = folder / "guess.in";
  run.runsRoot = folder;
  const std::string direct = platform::joinCommandLine({program});
  const std::string sandboxed = judgeall::sandboxedCommandLine(run);

  constexpr int kRuns = 31;
  std::vector<double> directMs, sandboxedMs;
  for (int i = 0; i < kRuns; ++i) {
    directMs.push_back(runMs(direct));
    sandboxedMs.push_back(runMs(sandboxed));
  }
  std::filesystem::remove_all(folder);
  if (*std::min_element(sandboxedMs.begin(), sandboxedMs.end()) < 0) {
    std::printf("sandbox_bench: the sandboxed program could not be started\n");
    return 1;
  }
  const double plain = median(directMs), boxed = median(sandboxedMs);
  std::printf("Sandbox start, a program that does nothing, median of %d runs in turns:\n", kRuns);
  std::printf("  direct %.2f ms, in its sandbox %.2f ms: %.1fx, %.2f ms more per run\n", plain, boxed,
              boxed / plain, boxed - plain);
  return 0;
}
