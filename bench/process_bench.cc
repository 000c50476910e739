// Whole programs timed side by side: the relay against the same pair of
// programs connected directly, and the runner against running its child
// directly. Each figure is the median of several runs, measured in turns
// with its baseline in the same run, and printed as a ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "process.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }
std::string program(const char* dir, const std::string& name) {
  return quoted(std::string(dir) + "/" + name);
}
std::string kitProgram(const std::string& name) { return program(HERDKIT_BIN_DIR, name); }
std::string helper(const std::string& name) { return program(HERDKIT_HELPER_DIR, name); }
std::string benchProgram(const std::string& name) { return program(HERDKIT_BENCH_DIR, name); }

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

// ---- Relay --------------------------------------------------------------

constexpr long kRoundTrips = 20000;

// Lines of 6 bytes like a question, or of 200 bytes.
long lineLength = 6;

std::string pinger() {
  return helper("pings_and_waits") + " " + std::to_string(kRoundTrips) + " " +
         std::to_string(lineLength);
}

// The pair connected by two pipes of their own, with no relay between.
double directPingPong() {
  platform::Handle toAnswerer[2], toPinger[2];
  if (!platform::makePipe(toAnswerer[0], toAnswerer[1]) ||
      !platform::makePipe(toPinger[0], toPinger[1]))
    fail("no pipe");
  Clock::time_point start = Clock::now();
  platform::Process ping = startOrFail(pinger(), toPinger[0], toAnswerer[1]);
  platform::Process pong = startOrFail(helper("answers_every_line"), toAnswerer[0], toPinger[1]);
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
  double seconds =
      runQuietly(relay + " " + quoted(pinger()) + " " + quoted(helper("answers_every_line")));
  std::ifstream transcript("logfile.log");
  long lines = 0;
  for (std::string line; std::getline(transcript, line);) ++lines;
  if (lines != 2 * kRoundTrips + 1) fail("the relay's transcript is incomplete");
  return seconds;
}

// ---- Runner -------------------------------------------------------------

// The milliseconds that a runner's report gives, or -1 for "Time limit".
long reportedMilliseconds(const std::string& report) {
  if (report.rfind("Time limit", 0) == 0) return -1;
  return std::atol(report.c_str());
}

// ---- Measuring in turns -------------------------------------------------

// Runs each measurement `rounds` times, one of each per round, and gives the
// median of each.
std::vector<double> mediansInTurns(int rounds, const std::vector<std::function<double()>>& runs) {
  std::vector<std::vector<double>> samples(runs.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < runs.size(); ++i) samples[i].push_back(runs[i]());
  }
  std::vector<double> medians;
  for (const auto& s : samples) medians.push_back(median(s));
  return medians;
}

void benchRelay(int rounds) {
  std::vector<double> m = mediansInTurns(
      rounds, {directPingPong, [] { return relayedPingPong(kitProgram("relay")); },
               [] { return relayedPingPong(benchProgram("relay_one_byte_reads")); }});
  std::printf("\nRelay: %ld round trips of a ping-pong pair, lines of %ld bytes one way\n"
              "and 2 bytes back, median of %d runs each\n",
              kRoundTrips, lineLength, rounds);
  std::printf("  relay (looks into the pipe, takes exactly the line) / direct pipes: %6.2fx\n",
              m[1] / m[0]);
  std::printf("  relay reading one byte per call                    / direct pipes: %6.2fx\n",
              m[2] / m[0]);
  std::printf("  relay / relay reading one byte per call:                           %6.2fx\n",
              m[1] / m[2]);
}

void benchRunner(int rounds) {
  std::string runtimer = kitProgram("runtimer");
  std::vector<double> reported;
  std::vector<double> m = mediansInTurns(
      rounds,
      {[] { return runQuietly(helper("exits_at_once")); },
       [&] { return runQuietly(runtimer + " " + quoted(helper("exits_at_once")) + " 10000"); },
       [] { return runQuietly(helper("sleeps_200_ms")); },
       [&] {
         std::string report;
         double s = runCapturing(runtimer + " " + quoted(helper("sleeps_200_ms")) + " 10000", report);
         long ms = reportedMilliseconds(report);
         if (ms < 0) fail("runtimer stopped a 200 ms sleeper at a limit of 10 s");
         reported.push_back(ms / 1000.0);
         return s;
       },
       [&] {
         std::string report;
         double s = runCapturing(runtimer + " " + quoted(helper("loops_forever")) + " 200", report);
         if (reportedMilliseconds(report) != -1) fail("runtimer let a looping child finish");
         return s;
       }});
  std::printf("\nRunner: median of %d runs each\n", rounds);
  std::printf("  a program that does nothing, under runtimer / run directly:        %6.2fx\n",
              m[1] / m[0]);
  std::printf("  time that runtimer reports for a 200 ms sleeper / its direct run:  %6.2fx\n",
              median(reported) / m[2]);
  std::printf("  wall time of runtimer with a 200 ms sleeper / its direct run:      %6.2fx\n",
              m[3] / m[2]);
  std::printf("  wall time of runtimer stopping a loop at 200 ms / the sleeper's:   %6.2fx\n",
              m[4] / m[2]);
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
