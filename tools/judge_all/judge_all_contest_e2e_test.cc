// judge-all judging a contest end to end: standings and reports, an
// interrupt, resuming and rejudging a kept folder, and the paths it writes
// tried before the first herd.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e.h"
#include "judge_all_report.h"
#include "process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::helperPath;
using testsupport::readFile;
using testsupport::targetPath;
using testsupport::writeFile;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class JudgeAllContest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each of these programs is run by the tests, so a build without one skips the test rather
    // than failing it.
    for (const char* program : {"runtimer", "relay", "herdjudge", "judge-all", "model-contestant"}) {
      if (!fs::exists(targetPath(program))) GTEST_SKIP() << targetPath(program) << " is not built";
    }
    // Two herds of the same file name in two folders, and one more.
    for (const char* folder : {"herds", "set2", "subs", "used"}) fs::create_directories(dir / folder);
    // This herd has 4 cows and 2 attributes; the standings test expects it as herd 1 with optimum
    // 2.
    writeFile(dir / "herds" / "herd-001.in", "4 2\nX X\nX Y\nY X\nY Y\n");
    fs::copy_file(fs::path(HERDKIT_SOURCE_DIR) / "samples" / "herds" / "10-cows-3-attributes.in",
                  dir / "set2" / "herd-001.in");
    writeFile(dir / "c.in", "2 1\nX\nY\n");
    // The copies keep their source's extension, and the standings name them model and greedy.
    copyProgram(targetPath("model-contestant"), "model");
    copyProgram(helperPath("asks_one_too_many"), "greedy");
  }

  void copyProgram(const std::string& from, const std::string& name) {
    fs::copy_file(from, dir / "subs" / (name + fs::path(from).extension().string()));
  }

  std::vector<std::string> judgeAll(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = testsupport::targetCommand("judge-all");
    // --tools points at the folder that holds the built relay, so judge-all takes its tools from
    // there.
    argv.insert(argv.end(), {"--tools", fs::path(targetPath("relay")).parent_path().string()});
    for (const auto& option : testsupport::judgeAllBaseOptions(HERDKIT_SANITIZED)) argv.push_back(option);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }

  // Runs in the temporary folder, so relative herd, report and --keep paths in the arguments are
  // read from there; the default timeout is five minutes.
  testsupport::RunResult judge(const std::vector<std::string>& arguments, int timeoutMs = 300000) const {
    return testsupport::run(judgeAll(arguments), {dir.path(), "", timeoutMs});
  }

  testsupport::TempDir dir;
};

TEST_F(JudgeAllContest, StandingsAndReportsNameEveryHerdByItsPath) {
  // Three herds (herds, set2 and c.in, one herd each) and three submissions, so a full total is 30
  // = 3 × 10; greedy scores 8 on each herd, giving 24.
  const auto run = judge({"--jobs", "4", "--time-limit", "60000", "--submissions", "subs", "--submission",
                          "wrong=" + helperPath("claims_wrong_cow"), "--report", "standings.json", "herds", "set2",
                          "c.in"});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, testsupport::withLineEnds("rank  submission  total   1   2   3\n"
                                                         "   1  model          30  10  10  10\n"
                                                         "   2  greedy         24   8   8   8\n"
                                                         "   3  wrong           0   0   0   0\n")))
      << run.out;
  // Herds are numbered in argument order and named by path, so the two herd-001.in files stay
  // apart.
  EXPECT_TRUE(contains(run.out, testsupport::withLineEnds("herd 1: herds/herd-001.in: 4 cows, 2 attributes, optimum 2\n"
                                                         "herd 2: set2/herd-001.in: 10 cows, 3 attributes, optimum 4\n")))
      << run.out;
  const std::string json = readFile(dir / "standings.json");
  for (const char* part : {"\"path\": \"herds/herd-001.in\"", "\"path\": \"set2/herd-001.in\"", "\"max_total\": 30",
                           "{\"name\": \"greedy\", \"command\": ", "\"rank\": 2, \"total\": 24"}) {
    EXPECT_TRUE(contains(json, part)) << part << " not in:\n" << json;
  }
}

// A program that never writes a line is told to flush. The limit leaves
// room for a slow start of the sandbox (under wine, seconds), before which
// a time limit is the judge's failure.
TEST_F(JudgeAllContest, TimeLimitWithoutALineAsksForAFlush) {
  // The helper's path is the whole contestant command line and c.in the only herd, so the report
  // has one row.
  const auto run = judge({"--time-limit", "4000", "--report", "r.csv", helperPath("never_answers"), "c.in"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const auto rows = testsupport::readReport(dir / "r.csv");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].verdict, "Time limit");
  EXPECT_EQ(rows[0].detail, "no end within 4000 ms; no line received: does the program flush its output?");
}

TEST_F(JudgeAllContest, PathsToWriteAreTriedBeforeTheFirstHerd) {
  writeFile(dir / "in-the-way", "mine");
  writeFile(dir / "used" / "notes.txt", "mine");
  struct Case { std::vector<std::string> options; std::string message; };
  // The two --html cases end at the colon, since what follows is the system's own error text from
  // making the folder.
  const Case cases[] = {
      {{"--report", "missing/r.json"}, "cannot write the report missing/r.json: there is no folder missing"},
      {{"--report", "herds"}, "cannot write the report herds: it is a folder"},
      {{"--html", "in-the-way"}, "cannot write the HTML report into in-the-way: "},
      {{"--html", "in-the-way/pages"}, "cannot write the HTML report into in-the-way/pages: "},
      {{"--keep", "used"}, "the --keep folder used is not empty"},
      {{"--keep", "used", "--resume"}, "the --keep folder used holds no runs of judge-all"},
      {{"--keep", "k", "--rejudge", "nowhere.in"}, "--rejudge nowhere.in is none of the herds given"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--submissions", "subs", "herds"});
    // Every case but the --keep ones also gets --keep fresh, so a missing fresh folder afterwards
    // shows that nothing was judged before the check failed.
    if (c.options[0] != "--keep") arguments.insert(arguments.end(), {"--keep", "fresh"});
    const auto run = judge(arguments);
    // Status 2 with nothing on standard output is how each refused command line ends here.
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_TRUE(contains(run.err, "judge-all: " + c.message)) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(dir / "fresh")) << c.message << ": judged before the check";
    EXPECT_FALSE(fs::exists(dir / "k")) << c.message;
  }
  // The files that were in the way are left exactly as they were.
  EXPECT_EQ(readFile(dir / "in-the-way"), "mine");
  EXPECT_EQ(readFile(dir / "used" / "notes.txt"), "mine");
}

// The processes whose command line names `program`.
int processesRunning(const fs::path& program) {
  // Reads /proc, so it counts only on Linux. Each process's cmdline is split at its NUL bytes and
  // counted once if any argument equals the program's path. If /proc cannot be opened, the loop is
  // empty and the count is 0.
  int found = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string line;
    while (in && std::getline(in, line, '\0')) {
      if (line == program.string()) {
        ++found;
        break;
      }
    }
  }
  return found;
}

std::vector<fs::path> runFolders(const fs::path& kept) {
  std::vector<fs::path> folders;
  for (const auto& submission : fs::directory_iterator(kept)) {
    if (!submission.is_directory()) continue;
    for (const auto& run : fs::directory_iterator(submission.path())) {
      if (run.is_directory() && run.path().extension() != ".scratch") folders.push_back(run.path());
    }
  }
  return folders;
}

// Interrupted, judge-all ends its runs under way, counts none of them,
// keeps only whole runs, and prints and writes what was judged; resumed,
// it judges only the rest; one herd of one submission is judged again.
TEST_F(JudgeAllContest, PosixInterruptThenResumeThenRejudge) {
  // With a launcher set, the child is not sent a POSIX termination request this way, so the test
  // is skipped.
  if (!std::string(std::getenv("HERDKIT_LAUNCHER") ? std::getenv("HERDKIT_LAUNCHER") : "").empty())
    GTEST_SKIP() << "a termination request is a POSIX signal";
  copyProgram(helperPath("never_answers"), "silent");
  // Three submissions in subs (model, greedy and silent) and three herds make nine runs. silent
  // takes its full 4000 ms on each herd, which leaves time to interrupt with two jobs.
  const std::vector<std::string> contest = {"--jobs", "2", "--time-limit", "4000", "--keep", "kept",
                                            "--submissions", "subs", "herds", "set2", "c.in"};
  std::vector<std::string> first = contest;
  first.insert(first.end(), {"--report", "r.json", "--html", "pages"});

  platform::StartRequest request;
  request.arguments = judgeAll(first);
  request.folder = dir.path().string();
  request.input = platform::Stream::none();
  request.output = platform::Stream::file((dir / "out.txt").string());
  request.error = platform::Stream::file((dir / "err.txt").string());
  platform::Process child;
  platform::Failure failure;
  ASSERT_TRUE(platform::start(request, child, failure)) << failure.message;
  // Once a run is recorded whole and a silent one is under way.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // judged.txt marks a run recorded whole, so this counts finished runs only.
  auto recorded = [&] {
    if (!fs::exists(dir / "kept")) return 0;
    int count = 0;
    for (const fs::path& folder : runFolders(dir / "kept")) count += fs::exists(folder / "judged.txt");
    return count;
  };
  // Waits until at least one run is recorded and a silent run is under way, so the interrupt meets
  // both finished and unfinished runs; after 60 s it goes on regardless.
  while ((recorded() == 0 || processesRunning(dir / "subs" / "silent") == 0) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(::kill(static_cast<pid_t>(child.process), SIGTERM), 0);
  ASSERT_EQ(platform::waitForExit(child, 30000, failure), platform::WaitResult::Ended);
  // 130 is the status of an interrupted judge-all.
  EXPECT_EQ(platform::exitCode(child), 130);
  platform::release(child);

  const std::string out = readFile(dir / "out.txt"), err = readFile(dir / "err.txt");
  EXPECT_TRUE(contains(err, "judge-all: interrupted: the runs under way were ended and are not counted")) << err;
  EXPECT_TRUE(contains(out, "rank  submission  total")) << out;
  EXPECT_TRUE(contains(out, " runs were not judged\n")) << out;
  EXPECT_TRUE(contains(readFile(dir / "r.json"), "\"interrupted\": true"));
  EXPECT_TRUE(fs::exists(dir / "pages" / "index.html"));
  EXPECT_EQ(processesRunning(dir / "subs" / "silent"), 0);
  const std::vector<fs::path> kept = runFolders(dir / "kept");
  // Every run folder left holds its judged.txt, so the runs ended by the interrupt left no folder
  // among the runs.
  for (const fs::path& folder : kept) EXPECT_TRUE(fs::exists(folder / "judged.txt")) << folder << " was cut off";
  // At most eight of the nine are recorded, so the resume still has work.
  ASSERT_LT(kept.size(), 9u);

  // A record cut short counts as no record.
  writeFile(kept.front() / "judged.txt", "judge-all run record 1\nsubmission");
  std::vector<std::string> again = contest;
  again.push_back("--resume");
  const auto resumed = judge(again);
  EXPECT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
  // With k folders kept and one record cut short, the resume counts k-1 of 9 recorded and 10-k to
  // judge; for k = 3 that is 2 recorded and 7 to judge.
  EXPECT_TRUE(contains(resumed.err, "judge-all: resuming: " + std::to_string(kept.size() - 1) + " of 9 runs are " +
                                        "recorded whole in the --keep folder; " + std::to_string(10 - kept.size()) +
                                        " to judge")) << resumed.err;
  EXPECT_TRUE(contains(resumed.out, "   1  model          30  10  10  10\n")) << resumed.out;
  // After the resume, all nine runs have their folders.
  EXPECT_EQ(runFolders(dir / "kept").size(), 9u);

  // The submission as the folder names it, alone, with one herd again.
  const fs::path rejudged = dir / "kept" / "greedy" / "002-herd-001";
  // 002-herd-001 is greedy's run on the second herd, set2/herd-001.in. The planted file must be
  // gone afterwards, which shows the folder was judged afresh.
  writeFile(rejudged / "left-before", "");
  // Only greedy is given, under the name its kept folder has, so the count is 3 runs: 2 recorded
  // whole and the rejudged one.
  const auto rejudging = judge({"--time-limit", "4000", "--keep", "kept", "--submission", "greedy=subs/greedy",
                                "--rejudge", "set2/herd-001.in", "herds", "set2", "c.in"});
  EXPECT_EQ(rejudging.exitCode, 0) << rejudging.out << rejudging.err;
  EXPECT_TRUE(contains(rejudging.err, "judge-all: resuming: 2 of 3 runs")) << rejudging.err;
  EXPECT_TRUE(contains(rejudging.out, "   1  greedy         24  8  8  8\n")) << rejudging.out;
  EXPECT_FALSE(fs::exists(rejudged / "left-before"));
  EXPECT_TRUE(fs::exists(rejudged / "judged.txt"));
}

}  // namespace
