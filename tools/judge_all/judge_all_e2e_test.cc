// judge-all end to end: the model and the faulty contestants judged by the
// real runtimer, relay and herdjudge.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "e2e.h"
#include "judge_all_report.h"
#include "herd_file.h"
#include "worst_case_search.h"

namespace {

namespace fs = std::filesystem;
using testsupport::helperPath;
using testsupport::readFile;
using testsupport::targetPath;
using testsupport::writeFile;

using Row = testsupport::ReportRow;
using testsupport::readReport;

// The optimum as counted by the model's own worst-case search over the whole herd, rather than by
// the grader.
int optimumOf(const fs::path& herdFile) {
  contestant::WorstCaseSearch search(contestant::loadHerd(herdFile));
  return search.questionsNeeded(search.wholeHerd());
}

class JudgeAll : public ::testing::Test {
 protected:
  // herdgen is among the required programs because the generated-herd test runs it.
  void SetUp() override {
    for (const char* program : {"runtimer", "relay", "herdjudge", "judge-all", "model-contestant", "herdgen"}) {
      if (!fs::exists(targetPath(program))) GTEST_SKIP() << targetPath(program) << " is not built";
    }
  }

  // The contestant command line and the herds folder always come last, after the caller's options.
  // Every call writes its CSV report to report.csv in the temporary folder, which the tests read
  // after each call.
  testsupport::RunResult judge(const std::string& contestant, std::vector<std::string> arguments,
                               int timeoutMs = 300000) {
    std::vector<std::string> argv = testsupport::targetCommand("judge-all");
    argv.insert(argv.end(), {"--tools", fs::path(targetPath("relay")).parent_path().string(),
                             "--report", (dir / "report.csv").string()});
    for (const auto& option : testsupport::judgeAllBaseOptions(HERDKIT_SANITIZED)) argv.push_back(option);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(contestant);
    argv.push_back(herds.string());
    return testsupport::run(argv, {dir.path(), "", timeoutMs});
  }

  testsupport::TempDir dir;
  // Declared after dir so that it is initialized from it: members are initialized in declaration
  // order.
  fs::path herds = dir / "herds";
};

const fs::path kSamples = fs::path(HERDKIT_SOURCE_DIR) / "samples";

// Score 10 with nothing after "OK" means exactly as many questions as the
// grader's optimum; the model's own search must agree on that number, and
// so must the optimum column.
void expectOptimalEverywhere(const std::vector<Row>& rows) {
  // optimumOf reads each row's herd path, so every row must name a herd file that still exists.
  for (const Row& row : rows) {
    EXPECT_EQ(row.verdict, "OK") << row.herd << ": " << row.detail;
    EXPECT_EQ(row.score, 10) << row.herd;
    EXPECT_EQ(row.detail, "") << row.herd;
    EXPECT_EQ(row.questions, optimumOf(row.herd)) << row.herd;
    EXPECT_EQ(row.optimum, row.questions) << row.herd;
  }
}

TEST_F(JudgeAll, ModelScoresTenOnEverySampleHerd) {
  fs::create_directories(herds);
  // Herds from samples and samples/herds go into one folder; copy_file with default options fails
  // on a name that is already there.
  for (const fs::path& folder : {kSamples, kSamples / "herds"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ".in") fs::copy_file(entry.path(), herds / entry.path().filename());
    }
  }
  const auto run = judge(targetPath("model-contestant"), {"--time-limit", "60000"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const auto rows = readReport(dir / "report.csv");
  // At least eight sample herds are expected, so an empty folder cannot pass.
  EXPECT_GE(rows.size(), 8u);
  expectOptimalEverywhere(rows);
  // Without --keep the folders are gone, and the report names none.
  for (const Row& row : rows) EXPECT_EQ(row.folder, "") << row.herd;
  // The total is 10 per herd: with 8 rows the line reads "Total score: 80 of".
  EXPECT_NE(run.out.find("Total score: " + std::to_string(10 * rows.size()) + " of "), std::string::npos) << run.out;
}

TEST_F(JudgeAll, ModelScoresTenOnHundredsOfGeneratedHerds) {
  // 300 herds of 2 to 50 cows, 1 to 8 attributes and 2 or 3 values, made with a fixed seed.
  std::vector<std::string> herdgen = testsupport::targetCommand("herdgen");
  herdgen.insert(herdgen.end(), {"--dir", herds.string(), "--count", "300", "--cows", "2-50",
                                 "--attributes", "1-8", "--values", "2-3", "--seed", "2026"});
  const auto made = testsupport::run(herdgen);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // Four jobs and a fifteen-minute timeout for the whole contest; --keep keeps each run's folder
  // for the check below.
  const auto run = judge(targetPath("model-contestant"), {"--jobs", "4", "--time-limit", "60000", "--keep", (dir / "kept").string()}, 900000);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const auto rows = readReport(dir / "report.csv");
  ASSERT_EQ(rows.size(), 300u);
  expectOptimalEverywhere(rows);
  // Parallel runs keep to their own folders: each holds its own herd.
  for (const Row& row : rows) {
    // The guess.in of each kept folder must equal its own row's herd, so no two parallel runs
    // shared a folder.
    EXPECT_EQ(readFile(dir / "kept" / row.folder / "guess.in"), readFile(row.herd)) << row.folder;
  }
}

TEST_F(JudgeAll, FaultyContestantsGetTheirVerdicts) {
  fs::create_directories(herds);
  fs::copy_file(kSamples / "herds" / "10-cows-3-attributes.in", herds / "ten.in");
  // A generous limit wherever the run is meant to end by itself, so that a
  // busy machine does not turn a verdict into "Time limit".
  struct Case { const char* helper; const char* limitMs; const char* verdict; int score; const char* detail; };
  // Each helper fails in one way, and its detail is matched as a part of the text;
  // asks_one_too_many still gets OK, but only 8.
  const Case cases[] = {
      {"asks_one_too_many", "60000", "OK", 8, ""},
      {"claims_too_early", "60000", "WRONG", 0, "The following cows are still consistent with the answers given:"},
      {"claims_wrong_cow", "60000", "WRONG", 0, "Your program claims the solution is cow"},
      {"sends_malformed_line", "60000", "format fault", 0, "Wrong: unexpected input format: Q 1 x"},
      // Room for a slow start of the sandbox (under wine, seconds).
      {"never_answers", "4000", "Time limit", 0, "no end within 4000 ms"},
      // abort(): SIGABRT on Linux, status 3 on Windows.
      {"crashes_after_a_question", "60000", "Run error", 0, ""},
  };
  for (const Case& c : cases) {
    const auto run = judge(helperPath(c.helper), {"--time-limit", c.limitMs});
    EXPECT_EQ(run.exitCode, 0) << c.helper << run.out << run.err;
    const auto rows = readReport(dir / "report.csv");
    ASSERT_EQ(rows.size(), 1u) << c.helper;
    EXPECT_EQ(rows[0].verdict, c.verdict) << c.helper << ": " << rows[0].detail;
    EXPECT_EQ(rows[0].score, c.score) << c.helper;
    EXPECT_NE(rows[0].detail.find(c.detail), std::string::npos) << c.helper << ": " << rows[0].detail;
    if (rows[0].verdict == "Run error") {
      EXPECT_TRUE(rows[0].detail == "killed by SIGABRT (signal 6)" || rows[0].detail == "exit status 3")
          << rows[0].detail;
    }
    // Peak memory must be measured whatever the verdict, Time limit and Run error included.
    EXPECT_GT(rows[0].memoryKib, 0) << c.helper << ": every run has its peak memory";
  }
}

TEST_F(JudgeAll, ContestantWritesNothingIntoTheRunFolder) {
  // Its current folder is its own: a file that it makes there lands beside
  // the run's files, never among them.
  fs::create_directories(herds);
  writeFile(herds / "fine.in", "2 1\nX\nY\n");
  // The helper's path is quoted in the contestant command line and followed by the name of the
  // file to make.
  const std::string contestant = "\"" + helperPath("creates_file") + "\" planted.txt";
  const auto run = judge(contestant, {"--time-limit", "60000", "--keep", (dir / "kept").string()});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  const auto rows = readReport(dir / "report.csv");
  ASSERT_EQ(rows.size(), 1u);
  // The verdict only shows the run ended; what is checked is that planted.txt lands neither in the
  // run folder nor in the test's own folder.
  EXPECT_EQ(rows[0].verdict, "format fault") << rows[0].detail;
  EXPECT_TRUE(fs::exists(dir / "kept" / rows[0].folder / "result.txt"));
  EXPECT_FALSE(fs::exists(dir / "kept" / rows[0].folder / "planted.txt"));
  EXPECT_FALSE(fs::exists(dir / "planted.txt"));
}

TEST_F(JudgeAll, HelpNamesEveryFileThatIsKept) {
  fs::create_directories(herds);
  writeFile(herds / "fine.in", "2 1\nX\nY\n");
  const auto run = judge(targetPath("model-contestant"), {"--time-limit", "60000", "--keep", (dir / "kept").string()});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  std::vector<std::string> help = testsupport::targetCommand("judge-all");
  help.push_back("--help");
  const std::string usage = testsupport::run(help).out;
  const auto rows = readReport(dir / "report.csv");
  ASSERT_EQ(rows.size(), 1u);
  int files = 0;
  // Every entry of the kept run folder must be named in --help after a space; at least five are
  // expected, so an empty folder does not pass.
  for (const auto& entry : fs::directory_iterator(dir / "kept" / rows[0].folder)) {
    ++files;
    const std::string name = entry.path().filename().string();
    EXPECT_NE(usage.find(" " + name), std::string::npos) << name << " is kept but --help does not say so:\n" << usage;
  }
  EXPECT_GE(files, 5);
}

// A herd that the grader would refuse is found once, before any run, and
// named by its own path; it runs nothing and counts in no maximum.
TEST_F(JudgeAll, HerdTheGraderRefusesIsAJudgeError) {
  fs::create_directories(herds);
  // Cows 1 and 3 both read X Y, so this herd cannot be judged; fine.in is judged as usual.
  writeFile(herds / "alike.in", "3 2\nX Y\nY X\nX Y\n");
  writeFile(herds / "fine.in", "2 1\nX\nY\n");
  // Both a model and a silent contestant are tried, so the refusal does not depend on the
  // contestant; the --keep folder is removed after each.
  for (const std::string& contestant : {targetPath("model-contestant"), helperPath("never_answers")}) {
    const auto run = judge(contestant, {"--time-limit", "2000", "--keep", (dir / "kept").string()});
    // Exit status 1 marks a judge error, apart from the usage status 2.
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    const auto rows = readReport(dir / "report.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].verdict, "judge error") << contestant;
    EXPECT_EQ(rows[0].detail,
              "the herd cannot be judged (left out of the maximum): cows 1 and 3 are alike in every attribute");
    EXPECT_EQ(rows[0].folder, "");
    EXPECT_NE(rows[1].verdict, "judge error") << contestant;
    EXPECT_NE(run.err.find("judge-all: " + (herds / "alike.in").string() + " cannot be judged: cows 1 and 3 are alike"),
              std::string::npos) << run.err;
    // Only fine.in counts in the maximum, so the total line ends in "of 10".
    EXPECT_NE(run.out.find(testsupport::withLineEnds(" of 10\n")), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir / "kept" / "001-alike"));
    fs::remove_all(dir / "kept");
  }
}

// With --herd-on-stdin the herd comes first on the contestant's input, in
// the one form that the contest systems' packages send, and the model,
// told to read it there, scores as it does from guess.in.
TEST_F(JudgeAll, HerdOnStdinComesFirstAsThePackagesSendIt) {
  fs::create_directories(herds);
  // An empty line, a tab and trailing words, all of which the herd as sent leaves out: herd.stdin
  // reads 2 1, then Y and Z for the values Yes and Zed.
  writeFile(herds / "odd-layout.in", "2 1\n\nYes\tZed trailing words\n");
  fs::copy_file(kSamples / "herds" / "10-cows-3-attributes.in", herds / "ten.in");
  const std::string contestant = "\"" + targetPath("model-contestant") + "\" -";
  const auto run = judge(contestant, {"--herd-on-stdin", "--time-limit", "60000", "--keep", (dir / "kept").string()});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const auto rows = readReport(dir / "report.csv");
  ASSERT_EQ(rows.size(), 2u);
  expectOptimalEverywhere(rows);
  // rows[0] is odd-layout.in, which sorts before ten.in.
  EXPECT_EQ(readFile(dir / "kept" / rows[0].folder / "herd.stdin"), "2 1\nY\nZ\n");
}

TEST_F(JudgeAll, RefusesWhatCannotRun) {
  fs::create_directories(herds);
  writeFile(herds / "fine.in", "2 1\nX\nY\n");
  struct Case { std::vector<std::string> arguments; const char* message; };
  // simple is in the current folder, but a bare name is looked up along PATH, hence the hint to
  // write ./simple.
  writeFile(dir / "simple", "#!/bin/sh\n");
  writeFile(dir / "not-executable", "");
  // Each case must end with status 2 and no output; a bad --tools folder, --jobs 0 and a missing
  // herd argument are refused as well as bad programs.
  const Case cases[] = {
      {{(dir / "no-such-program").string(), herds.string()}, "cannot run the contestant's program /"},
      {{"./no-such-program", herds.string()}, "no-such-program: there is no such file"},
      {{"simple", herds.string()},
       "cannot run the contestant's program simple: no program of that name along PATH; "
       "for the one in the current folder write ./simple"},
      {{"./not-executable", herds.string()}, "it is not executable (chmod +x "},
      {{dir.path().string(), herds.string()}, "it is a folder"},
      {{targetPath("model-contestant"), (dir / "no-such-herds").string()}, "no herd file or folder"},
      {{"--tools", dir.path().string(), targetPath("model-contestant"), herds.string()}, "no runnable runtimer"},
      {{"--jobs", "0", targetPath("model-contestant"), herds.string()}, "--jobs wants a number from 1"},
      {{targetPath("model-contestant")}, "a contestant command line and at least one herd"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = testsupport::targetCommand("judge-all");
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // Run from the temporary folder with a 30 s limit and without the base options that judge
    // adds.
    const auto run = testsupport::run(argv, {dir.path(), "", 30000});
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// The contestant's folder holds guess.in, or, with --herd-on-stdin, not:
// a program that claims at once only where it finds guess.in tells which.
TEST_F(JudgeAll, PosixHerdOnStdinLeavesNoGuessIn) {
  fs::create_directories(herds);
  writeFile(herds / "two.in", "2 1\nX\nY\n");
  // The shell claims cow 1 only where guess.in exists: on the two-cow herd that claim is WRONG,
  // and saying nothing at all is a format fault.
  const std::string contestant = "/bin/sh -c \"test -e guess.in && echo 'C 1'; exit 0\"";
  struct Case { std::vector<std::string> options; const char* verdict; };
  const Case cases[] = {{{}, "WRONG"}, {{"--herd-on-stdin"}, "format fault"}};
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--time-limit", "60000"});
    const auto run = judge(contestant, options);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto rows = readReport(dir / "report.csv");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].verdict, c.verdict) << rows[0].detail;
  }
}

}  // namespace
