// The contest report's writer on a contest of 100 submissions over 20
// herds, against two baselines measured in the same run: the same bytes
// only moved (every transcript read, every page's bytes written to as many
// files), and the judging of the contest, estimated from judged runs of the
// model contestant on a small herd (runtimer, relay and herdjudge, without
// the sandbox). Prints medians and ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "herd_generator.h"
#include "html_report.h"
#include "process.h"
#include "sample_contest.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSubmissions = 100;
constexpr int kHerds = 20;
constexpr int kRepetitions = 7;
constexpr int kJudgedRuns = 15;

// Takes the values by copy, so sorting leaves the caller's series untouched. An odd count returns
// the middle value: 7 values give mid 3, the fourth smallest. An even count averages the two
// middle values: {1, 2, 3, 4} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Uses the steady clock, so wall-clock adjustments cannot skew a timing, and keeps fractions of a
// millisecond.
double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Reads in binary mode, so the size read equals the file's bytes with no newline translation.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Small herds, as most of a contest's are: 10 to 50 cows, 3 to 8 attributes.
std::vector<std::string> makeHerds(const fs::path& folder) {
  fs::create_directories(folder);
  // The fixed seed makes the same herds on every run, so separate runs of the bench time the same
  // contest.
  herdgen::Random random(2024);
  std::vector<std::string> herds;
  for (int h = 1; h <= kHerds; ++h) {
    const herdgen::HerdShape shape = herdgen::pickShape({10, 50}, {3, 8}, {3, 3}, random);
    const fs::path file = folder / ("herd-" + std::to_string(h) + ".in");
    std::ofstream(file, std::ios::binary) << herdgen::generateHerd(shape, random);
    herds.push_back(file.string());
  }
  return herds;
}

// The wall time of one judged run of the model contestant in `folder`.
double judgedRunMs(const fs::path& folder) {
  const std::string bin = HERDKIT_BIN_DIR;
  const std::string relayed = platform::quoteArgument(bin + "/relay") + " " +
                              platform::quoteArgument(bin + "/model-contestant") + " " +
                              platform::quoteArgument(bin + "/herdjudge");
  platform::StartRequest request;
  // The relay chain goes to runtimer as a single quoted argument.
  request.arguments = {bin + "/runtimer", relayed, "10000"};
  request.folder = folder.string();
  // The child's output is not captured, so no pipe reading enters the timing.
  request.output.source = platform::Stream::Source::None;
  platform::Process child;
  platform::Failure failure;
  // The clock starts before the process is created, so start-up cost is part of the judged run's
  // time.
  const auto start = Clock::now();
  // A negative time marks failure; main checks the smallest of the series for it.
  if (!platform::start(request, child, failure)) return -1;
  if (platform::waitForExit(child, platform::kWaitForever, failure) != platform::WaitResult::Ended) return -1;
  const double ms = msSince(start);
  platform::release(child);
  return ms;
}

}  // namespace

int main() {
  const fs::path work = fs::temp_directory_path() /
                        ("report-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
  const std::vector<std::string> herds = makeHerds(work / "herds");
  const contestreport::Contest contest = contestreport::sample::makeContest(herds, kSubmissions, work / "runs");

  std::vector<double> writerMs, floorMs;
  std::size_t files = 0, bytes = 0;
  for (int i = 0; i < kRepetitions; ++i) {
    // Each repetition writes to a new folder, and the folder is removed at the end of the
    // repetition.
    const fs::path out = work / ("report-" + std::to_string(i));
    auto start = Clock::now();
    contestreport::writeHtmlReport(contest, out);
    writerMs.push_back(msSince(start));

    // The same bytes only moved: the pages held in memory beforehand.
    std::vector<std::pair<std::string, std::string>> pages;
    // The pages are read before the timer starts, so the floor times only reading the transcripts
    // and writing the pages.
    for (const auto& entry : fs::directory_iterator(out)) pages.emplace_back(entry.path().filename().string(), readAll(entry.path()));
    const fs::path copy = work / ("copy-" + std::to_string(i));
    fs::create_directories(copy);
    start = Clock::now();
    std::size_t read = 0;
    for (const auto& submission : contest.submissions)
      for (const auto& run : submission.runs) read += readAll(run.transcriptPath).size();
    for (const auto& [name, text] : pages) std::ofstream(copy / name, std::ios::binary) << text;
    floorMs.push_back(msSince(start));
    // These figures are overwritten on each repetition, so the printed ones come from the last
    // repetition.
    files = pages.size();
    bytes = read;
    for (const auto& page : pages) bytes += page.second.size();
    fs::remove_all(out);
    fs::remove_all(copy);
  }

  std::vector<double> judgedMs;
  fs::create_directories(work / "judged");
  // Every judged run uses the first herd, copied into the judged folder as guess.in.
  std::ofstream(work / "judged" / "guess.in") << readAll(herds[0]);
  for (int i = 0; i < kJudgedRuns; ++i) judgedMs.push_back(judgedRunMs(work / "judged"));
  // The working folder is removed before anything is printed, so it is gone even when the judged
  // runs failed.
  fs::remove_all(work);

  const double writer = median(writerMs), floor = median(floorMs);
  const int runs = kSubmissions * kHerds;
  std::printf("Contest report of %d submissions x %d herds (%d runs; %zu files; %.1f MB read and written), "
              "medians of %d:\n", kSubmissions, kHerds, runs, files, bytes / 1e6, kRepetitions);
  std::printf("  writer %.1f ms (%.1f us per run); the same bytes only moved %.1f ms: %.2fx\n", writer,
              1000 * writer / runs, floor, writer / floor);
  // A single failed judged run returns -1, which makes the minimum negative, and the estimate is
  // skipped.
  if (*std::min_element(judgedMs.begin(), judgedMs.end()) < 0) {
    std::printf("  judged runs: runtimer, relay or model-contestant could not be started\n");
    return 1;
  }
  const double judged = median(judgedMs);
  std::printf("  a judged run of the model contestant on a herd of %s, median of %d: %.1f ms;\n"
              "  the writer takes %.2f%% of judging the contest (%d runs x %.1f ms)\n",
              fs::path(herds[0]).filename().string().c_str(), kJudgedRuns, judged,
              100 * writer / (runs * judged), runs, judged);
  return 0;
}
