// judge-all judging a whole contest: SUBMISSIONS submissions (default 100)
// over 20 small herds, with --jobs equal to the cores, against two
// baselines measured in turns in the same run: the same contest judged
// serially (--jobs 1), and a floor that starts and waits for as many
// trivial processes (/bin/true) as the contest's runs start, at the same
// parallelism. Both the sandboxed contest and one with --no-sandbox are
// measured, each against its own floor. Then the HTML report of the kept
// contest: judge-all --resume, which judges nothing, with and without
// --html; the difference is the report's writing, set against the judging.
// Without the sandbox, also the same runs started directly (runtimer on
// relay), with as many at a time, to show what judge-all itself adds.
//   contest_bench [SUBMISSIONS] [REPETITIONS]     (defaults 100 and 3)
// Prints medians and ratios.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "command_line.h"
#include "process.h"
#include "small_herds.h"
#include "wall_clock.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

constexpr int kHerds = 20;

// The processes that one judged run starts, counted with strace -f on
// judge-all (execve and the process ids that appear) over one herd and
// over three, and read from the code: runtimer, relay, the contestant and
// herdjudge; in the sandbox, judge-sandbox becoming bwrap and the child
// that bwrap makes in the contestant's namespaces, where judge-sandbox
// runs again as the supervisor that starts the contestant.
constexpr int kProcessesPerRun = 4;
constexpr int kSandboxProcessesPerRun = 6;

// Milliseconds that `arguments` took to run to its end with its output
// thrown away; negative when it failed.
double runMs(const std::vector<std::string>& arguments, int wantedStatus = 0) {
  platform::StartRequest request;
  request.arguments = arguments;
  request.input = platform::Stream::none();
  request.output = platform::Stream::none();
  request.error = platform::Stream::none();
  platform::Process child;
  platform::Failure failure;
  const auto start = Clock::now();
  if (!platform::start(request, child, failure)) return -1;
  if (platform::waitForExit(child, platform::kWaitForever, failure) != platform::WaitResult::Ended) return -1;
  const double ms = msSince(start);
  const auto status = platform::exitCode(child);
  platform::release(child);
  return status == wantedStatus ? ms : -1;
}

// `count` starts of /bin/true, each waited for, on `jobs` threads.
double floorMs(long count, int jobs) {
  std::atomic<long> left{count};
  auto loop = [&] {
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    while (left-- > 0) {
      pid_t pid = 0;
      if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) continue;
      int status = 0;
      waitpid(pid, &status, 0);
    }
  };
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < jobs; ++i) threads.emplace_back(loop);
  for (std::thread& thread : threads) thread.join();
  return msSince(start);
}

// The contest's runs without judge-all: runtimer on relay with the
// submission and herdjudge, started directly, `jobs` at a time, each
// thread in a folder of its own that holds the herd; what judge-all adds
// over them is its own cost.
double bareRunsMs(const fs::path& work, const std::vector<fs::path>& herds, const std::vector<fs::path>& programs,
                  int jobs) {
  const std::string bin = HERDKIT_BIN_DIR;
  std::atomic<std::size_t> next{0};
  const std::size_t count = herds.size() * programs.size();
  auto loop = [&](int slot) {
    const fs::path folder = work / ("bare-" + std::to_string(slot));
    fs::create_directories(folder);
    for (std::size_t i; (i = next++) < count;) {
      fs::copy_file(herds[i % herds.size()], folder / "guess.in", fs::copy_options::overwrite_existing);
      const std::string relayed = platform::joinCommandLine(
          {bin + "/relay", platform::quoteArgument(programs[i / herds.size()].string()), bin + "/herdjudge"});
      platform::StartRequest request;
      request.arguments = {bin + "/runtimer", relayed, "10000"};
      request.folder = folder.string();
      request.input = platform::Stream::none();
      request.output = platform::Stream::file((folder / "runtimer.out").string());
      request.error = platform::Stream::file((folder / "runtimer.err").string());
      platform::Process child;
      platform::Failure failure;
      if (!platform::start(request, child, failure)) continue;
      (void)platform::waitForExit(child, platform::kWaitForever, failure);
      platform::release(child);
    }
  };
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < jobs; ++i) threads.emplace_back(loop, i);
  for (std::thread& thread : threads) thread.join();
  return msSince(start);
}

// Submissions that follow the model, ask one question too many, or claim
// a wrong cow: each ends by itself within milliseconds.
void makeSubmissions(const fs::path& folder, int count) {
  fs::create_directories(folder);
  const std::string programs[] = {std::string(HERDKIT_BIN_DIR) + "/model-contestant",
                                  std::string(HERDKIT_HELPER_DIR) + "/asks_one_too_many",
                                  std::string(HERDKIT_HELPER_DIR) + "/claims_wrong_cow"};
  for (int s = 0; s < count; ++s) {
    const fs::path copy = folder / ("s" + std::to_string(1000 + s).substr(1));
    fs::copy_file(programs[s % 10 < 7 ? 0 : s % 10 < 9 ? 1 : 2], copy);
  }
}

struct Measures {
  std::vector<double> parallel, serial, floor, bare;
};

void printMode(const char* name, const Measures& m, int runs, int processesPerRun, int jobs) {
  const double parallel = median(m.parallel), serial = median(m.serial), floor = median(m.floor);
  std::printf("  %s: --jobs %d %.0f ms (%.0f runs/s); serial %.0f ms (%.0f runs/s): %.2fx faster;\n"
              "    floor (%d x %d = %ld starts of /bin/true on %d threads) %.0f ms: %.2fx the floor\n",
              name, jobs, parallel, 1000.0 * runs / parallel, serial, 1000.0 * runs / serial, serial / parallel,
              runs, processesPerRun, static_cast<long>(runs) * processesPerRun, jobs, floor, parallel / floor);
  if (!m.bare.empty()) {
    std::printf("    the same runs started directly, %d at a time, without judge-all: %.0f ms: judge-all %.2fx that\n",
                jobs, median(m.bare), parallel / median(m.bare));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int submissions = argc > 1 ? std::atoi(argv[1]) : 100;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 3;
  if (submissions < 1 || repetitions < 1) {
    std::fprintf(stderr, "usage: contest_bench [SUBMISSIONS] [REPETITIONS]\n");
    return 2;
  }
  const int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const fs::path work = fs::temp_directory_path() /
                        ("contest-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
  makeSubmissions(work / "subs", submissions);
  std::vector<fs::path> herds, programs;
  for (const std::string& herd : bench::writeSmallHerds(work / "herds", kHerds)) herds.push_back(herd);
  for (const auto& entry : fs::directory_iterator(work / "subs")) programs.push_back(entry.path());
  const int runs = submissions * kHerds;
  const std::string judgeAll = std::string(HERDKIT_BIN_DIR) + "/judge-all";
  auto contest = [&](int withJobs, bool sandboxed, const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {judgeAll, "--jobs", std::to_string(withJobs), "--time-limit", "10000",
                                          "--submissions", (work / "subs").string()};
    if (!sandboxed) arguments.push_back("--no-sandbox");
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.push_back((work / "herds").string());
    return arguments;
  };
  // Every run ends as its submission would, so judge-all ends with 0.
  Measures sandboxed, plain;
  for (int i = 0; i < repetitions; ++i) {
    for (auto [measures, boxed] : {std::pair{&sandboxed, true}, std::pair{&plain, false}}) {
      measures->parallel.push_back(runMs(contest(jobs, boxed)));
      measures->floor.push_back(floorMs(static_cast<long>(runs) * (boxed ? kSandboxProcessesPerRun : kProcessesPerRun), jobs));
      measures->serial.push_back(runMs(contest(1, boxed)));
    }
    plain.bare.push_back(bareRunsMs(work, herds, programs, jobs));
  }
  for (const Measures* measures : {&sandboxed, &plain}) {
    for (const auto* series : {&measures->parallel, &measures->serial}) {
      if (*std::min_element(series->begin(), series->end()) < 0) {
        std::printf("contest_bench: judge-all failed\n");
        return 1;
      }
    }
  }

  // The HTML report of the contest, from its kept folder.
  const std::string kept = (work / "kept").string();
  if (runMs(contest(jobs, true, {"--keep", kept})) < 0) return 1;
  std::vector<double> withHtml, without;
  for (int i = 0; i < repetitions; ++i) {
    const std::string pages = (work / ("pages-" + std::to_string(i))).string();
    without.push_back(runMs(contest(jobs, true, {"--keep", kept, "--resume"})));
    withHtml.push_back(runMs(contest(jobs, true, {"--keep", kept, "--resume", "--html", pages})));
  }
  fs::remove_all(work);

  std::printf("judge-all, a contest of %d submissions x %d small herds (%d runs), medians of %d:\n", submissions,
              kHerds, runs, repetitions);
  printMode("in the sandbox", sandboxed, runs, kSandboxProcessesPerRun, jobs);
  printMode("--no-sandbox  ", plain, runs, kProcessesPerRun, jobs);
  const double html = median(withHtml) - median(without);
  std::printf("  HTML report: --resume with --html %.0f ms, without %.0f ms: the report takes %.0f ms, %.2f%% of\n"
              "    judging the contest in the sandbox (%.0f ms)\n",
              median(withHtml), median(without), html, 100 * html / median(sandboxed.parallel),
              median(sandboxed.parallel));
  return 0;
}
