// Whole programs timed side by side: the relay against the same pair of
// programs connected directly, and the runner against GNU timeout and a
// minimal fork-exec-wait program. Each figure is the median of several
// runs, measured in turns with its baselines in the same run.
#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "command_line.h"
#include "process.h"
#include "runner_report.h"

namespace {

using Clock = std::chrono::steady_clock;

// The paths of the programs that the benchmark runs; command lines are
// joined from them and their arguments.
std::string kitProgram(const std::string& name) { return std::string(HERDKIT_BIN_DIR) + "/" + name; }
std::string helper(const std::string& name) { return std::string(HERDKIT_HELPER_DIR) + "/" + name; }
std::string benchProgram(const std::string& name) { return std::string(HERDKIT_BENCH_DIR) + "/" + name; }
using platform::joinCommandLine;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "process_bench: %s\n", what.c_str());
  std::exit(2);
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Starts `commandLine` with the given input and output (kNoHandle: the
// bench's own) or ends the bench.
platform::Process startOrFail(const std::string& commandLine, platform::Handle input,
                              platform::Handle output) {
  platform::StartRequest request;
  request.commandLine = commandLine;
  if (input != platform::kNoHandle) request.input = platform::Stream::pipeEnd(input);
  if (output != platform::kNoHandle) request.output = platform::Stream::pipeEnd(output);
  platform::Process child;
  platform::Failure failure;
  if (!platform::start(request, child, failure)) fail(failure.message);
  return child;
}

void waitOrFail(const platform::Process& child) {
  platform::Failure failure;
  if (platform::waitForExit(child, platform::kWaitForever, failure) != platform::WaitResult::Ended)
    fail(failure.message);
}

// Runs `commandLine` to its end with its standard output in a pipe; gives
// the wall time and what it wrote.
double runCapturing(const std::string& commandLine, std::string& output) {
  platform::Handle readEnd, writeEnd;
  if (!platform::makePipe(readEnd, writeEnd)) fail("no pipe");
  Clock::time_point start = Clock::now();
  platform::Process child = startOrFail(commandLine, platform::kNoHandle, writeEnd);
  platform::closeHandle(writeEnd);
  output.clear();
  char buffer[512];
  std::size_t count = 0;
  while (platform::readBytes(readEnd, buffer, sizeof buffer, count) && count > 0)
    output.append(buffer, count);
  waitOrFail(child);
  double seconds = secondsSince(start);
  platform::release(child);
  platform::closeHandle(readEnd);
  return seconds;
}

double runQuietly(const std::string& commandLine) {
  std::string ignored;
  return runCapturing(commandLine, ignored);
}

// What one run cost: wall time, and the CPU time and context switches of
// the processes that it started (all reaped by the time it returns).
struct Sample {
  double wall = 0;
  double cpu = 0;
  double switches = 0;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

Sample measured(const std::function<double()>& run) {
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  Sample sample;
  sample.wall = run();
  getrusage(RUSAGE_CHILDREN, &after);
  sample.cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
               seconds(before.ru_stime);
  sample.switches = static_cast<double>(after.ru_nvcsw + after.ru_nivcsw - before.ru_nvcsw -
                                        before.ru_nivcsw);
  return sample;
}

// ---- Relay --------------------------------------------------------------

constexpr long kRoundTrips = 20000;

// Lines of 6 bytes like a question, or of 200 bytes.
long lineLength = 6;

std::string pinger() {
  return joinCommandLine(
      {helper("pings_and_waits"), std::to_string(kRoundTrips), std::to_string(lineLength)});
}

std::string answerer() { return joinCommandLine({helper("answers_every_line")}); }

// The pair connected by two pipes of their own, with no relay between.
double directPingPong() {
  platform::Handle toAnswerer[2], toPinger[2];
  if (!platform::makePipe(toAnswerer[0], toAnswerer[1]) ||
      !platform::makePipe(toPinger[0], toPinger[1]))
    fail("no pipe");
  Clock::time_point start = Clock::now();
  platform::Process ping = startOrFail(pinger(), toPinger[0], toAnswerer[1]);
  platform::Process pong = startOrFail(answerer(), toAnswerer[0], toPinger[1]);
  for (platform::Handle h : {toAnswerer[0], toAnswerer[1], toPinger[0], toPinger[1]})
    platform::closeHandle(h);
  waitOrFail(ping);
  waitOrFail(pong);
  double seconds = secondsSince(start);
  platform::release(ping);
  platform::release(pong);
  return seconds;
}

// The pair under a relay; its transcript must hold every line and the end
// entry, or the run did not measure what it claims to.
double relayedPingPong(const std::string& relay) {
  double seconds = runQuietly(joinCommandLine({relay, pinger(), answerer()}));
  std::ifstream transcript("logfile.log");
  long lines = 0;
  for (std::string line; std::getline(transcript, line);) ++lines;
  if (lines != 2 * kRoundTrips + 1) fail("the relay's transcript is incomplete");
  return seconds;
}

// The pair under the forwarding floor: what any relay on this machine
// costs at least, with or without a transcript write per line.
double flooredPingPong(bool transcript) {
  std::vector<std::string> words = {benchProgram("forwarding_floor"), pinger(), answerer()};
  if (transcript) words.insert(words.begin() + 1, "--transcript");
  return runQuietly(joinCommandLine(words));
}

// ---- Measuring in turns -------------------------------------------------

struct Medians {
  double wall, cpu, switches;
};

// Runs each measurement `rounds` times, one of each per round, and gives the
// medians of each.
std::vector<Medians> mediansInTurns(int rounds, const std::vector<std::function<double()>>& runs) {
  std::vector<std::vector<Sample>> samples(runs.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < runs.size(); ++i) samples[i].push_back(measured(runs[i]));
  }
  std::vector<Medians> medians;
  for (const auto& list : samples) {
    std::vector<double> wall, cpu, switches;
    for (const Sample& sample : list) {
      wall.push_back(sample.wall);
      cpu.push_back(sample.cpu);
      switches.push_back(sample.switches);
    }
    medians.push_back({median(wall), median(cpu), median(switches)});
  }
  return medians;
}

void benchRelay(int rounds) {
  std::vector<std::string> names = {"direct pipes, no relay",     "relay",
                                    "relay that blocks at once",  "relay reading one byte per call",
                                    "floor: read and write only", "floor with a transcript write"};
  std::vector<Medians> m = mediansInTurns(
      rounds, {directPingPong, [] { return relayedPingPong(kitProgram("relay")); },
               [] { return relayedPingPong(benchProgram("relay_without_spin")); },
               [] { return relayedPingPong(benchProgram("relay_one_byte_reads")); },
               [] { return flooredPingPong(false); }, [] { return flooredPingPong(true); }});
  std::printf("\nRelay: %ld round trips of a ping-pong pair, lines of %ld bytes one way\n"
              "and 2 bytes back, median of %d runs each; CPU time and context switches\n"
              "of every process of the run\n",
              kRoundTrips, lineLength, rounds);
  std::printf("  %-34s %8s %8s %10s %12s\n", "", "wall", "/ direct", "CPU", "switches");
  for (std::size_t i = 0; i < m.size(); ++i) {
    std::printf("  %-34s %6.0f ms %7.2fx %7.0f ms %12.0f\n", names[i].c_str(), m[i].wall * 1e3,
                m[i].wall / m[0].wall, m[i].cpu * 1e3, m[i].switches);
  }
  std::printf("  relay / relay that blocks at once: wall %.2fx, CPU %.2fx\n", m[1].wall / m[2].wall,
              m[1].cpu / m[2].cpu);
  std::printf("  relay / floor with a transcript write: wall %.2fx\n", m[1].wall / m[5].wall);
}

// ---- Runner -------------------------------------------------------------

// The milliseconds of the runner's report (its last line), or -1 for any
// other report, "Time limit" among them.
long reportedMilliseconds(std::string report) {
  while (!report.empty() && (report.back() == '\n' || report.back() == '\r')) report.pop_back();
  const std::size_t lineStart = report.rfind('\n');
  const auto ms = runtimer::reportedTime(lineStart == std::string::npos ? report : report.substr(lineStart + 1));
  return ms ? *ms : -1;
}

const char* kTrue = "/bin/true";
const char* kTimeout = "/usr/bin/timeout";

void benchRunner(int rounds) {
  std::string runtimer = kitProgram("runtimer");
  std::string sleeper = joinCommandLine({helper("sleeps_200_ms")});
  std::string looper = joinCommandLine({helper("loops_forever")});
  std::vector<double> reported;
  std::vector<Medians> start = mediansInTurns(
      rounds * 10,
      {[] { return runQuietly(kTrue); },
       [] { return runQuietly(joinCommandLine({benchProgram("fork_exec_wait"), kTrue})); },
       [] { return runQuietly(joinCommandLine({kTimeout, "10", kTrue})); },
       [&] { return runQuietly(joinCommandLine({runtimer, kTrue, "10000"})); }});
  std::vector<Medians> m = mediansInTurns(
      rounds,
      {[&] { return runQuietly(sleeper); },
       [&] {
         std::string report;
         double s = runCapturing(joinCommandLine({runtimer, sleeper, "10000"}), report);
         long ms = reportedMilliseconds(report);
         if (ms < 0) fail("runtimer stopped a 200 ms sleeper at a limit of 10 s");
         reported.push_back(static_cast<double>(ms));
         return s;
       },
       [&] {
         std::string report;
         double s = runCapturing(joinCommandLine({runtimer, looper, "200"}), report);
         if (reportedMilliseconds(report) != -1) fail("runtimer let a looping child finish");
         return s;
       },
       [] { return runQuietly(joinCommandLine({kTimeout, "-s", "KILL", "0.2", helper("loops_forever")})); }});
  std::printf("\nRunner: median of %d runs each (%d for /bin/true)\n", rounds, rounds * 10);
  std::printf("  /bin/true run directly:                      %8.3f ms\n", start[0].wall * 1e3);
  std::printf("  under a minimal fork-exec-wait program:      %8.3f ms\n", start[1].wall * 1e3);
  std::printf("  under GNU timeout:                           %8.3f ms\n", start[2].wall * 1e3);
  std::printf("  under runtimer:                              %8.3f ms\n", start[3].wall * 1e3);
  std::printf("  runtimer / GNU timeout:                      %8.2fx\n", start[3].wall / start[2].wall);
  std::printf("  runtimer / fork-exec-wait:                   %8.2fx\n", start[3].wall / start[1].wall);
  std::printf("  time that runtimer reports for a 200 ms sleeper: %4.0f ms (its direct run: %.1f ms)\n",
              median(reported), m[0].wall * 1e3);
  std::printf("  a loop stopped at a limit of 200 ms, wall time: runtimer %.1f ms, "
              "timeout -s KILL 0.2 %.1f ms: %.3fx\n",
              m[2].wall * 1e3, m[3].wall * 1e3, m[2].wall / m[3].wall);
}

// A scratch directory for the relay's transcript, removed at the end.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0;; ++i) {
      path_ = base / ("herdkit-bench-" + std::to_string(std::rand()) + "-" + std::to_string(i));
      if (std::filesystem::create_directory(path_)) break;
    }
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path path_, previous_;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  if (rounds < 1) rounds = 1;
  std::srand(static_cast<unsigned>(Clock::now().time_since_epoch().count()));
  ScratchDirectory scratch;
  for (long length : {6L, 200L}) {
    lineLength = length;
    benchRelay(rounds);
  }
  benchRunner(rounds);
  return 0;
}
