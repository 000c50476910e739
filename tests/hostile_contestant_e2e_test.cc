// A contestant that attacks the judging, judged by judge-all in its
// sandbox: each attack gets its honest verdict and score, leaves nothing
// running, and the next contestant's run is judged as if nothing happened.
// Also the grader's own hardening: no symlink followed at result.txt, no
// reply written into it when standard output is closed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "e2e.h"
#include "judge_all_report.h"

namespace {

namespace fs = std::filesystem;
using testsupport::helperPath;
using testsupport::readFile;
using testsupport::readReport;
using testsupport::targetPath;
using testsupport::writeFile;

const fs::path kHerd = fs::path(HERDKIT_SOURCE_DIR) / "samples" / "herds" / "10-cows-3-attributes.in";

// The processes whose program is `program`: what a run left running.
// Those of a sandbox are already sent SIGKILL when its bwrap ends (its
// first process by the signal of a parent's death, the others by the end
// of its PID namespace) and may take a moment to go; they are given that.
std::vector<std::string> processesOf(const std::string& program) {
  std::vector<std::string> found;
  for (int attempt = 0; attempt < 400; ++attempt) {
    found.clear();
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::error_code error;
      if (fs::read_symlink(entry.path() / "exe", error) == program) found.push_back(entry.path().filename());
    }
    if (found.empty()) break;
    usleep(50000);
  }
  return found;
}

bool validUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                               : lead >= 0xf0 && lead <= 0xf4                 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

class PosixHostileContestant : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"runtimer", "relay", "herdjudge", "judge-all", "model-contestant"}) {
      if (!fs::exists(targetPath(program))) GTEST_SKIP() << targetPath(program) << " is not built";
    }
    // Copies of their own, so that what this scenario leaves running is
    // told apart from the programs of scenarios that run beside it.
    fs::create_directories(dir / "programs");
    fs::copy_file(helperPath("hostile_contestant"), hostileProgram);
    fs::copy_file(targetPath("model-contestant"), model);
    fs::create_directories(dir / "herds");
    fs::copy_file(kHerd, dir / "herds" / "ten.in");
    // Readable by the judge alone: the contestant's copy must still be
    // readable to it (the probe checks).
    fs::permissions(dir / "herds" / "ten.in", fs::perms::owner_read | fs::perms::owner_write);
  }

  // Judges `contestant` over the one herd; the row of the report.
  testsupport::ReportRow judge(const std::string& contestant, std::vector<std::string> options = {}) {
    ++runs;
    const fs::path kept = dir / ("kept-" + std::to_string(runs));
    std::vector<std::string> argv = {targetPath("judge-all"), "--report", (dir / "report.csv").string(),
                                     "--keep", kept.string()};
    for (const auto& option : testsupport::judgeAllBaseOptions(HERDKIT_SANITIZED)) argv.push_back(option);
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {contestant, (dir / "herds").string()});
    last = testsupport::run(argv, {dir.path(), "", 300000});
    EXPECT_FALSE(last.timedOut) << contestant;
    const auto rows = readReport(dir / "report.csv");
    EXPECT_EQ(rows.size(), 1u) << last.out << last.err;
    // Nothing of the run is left: no kit program in its folder, no process
    // of the contestant anywhere.
    for (const auto& entry : fs::directory_iterator(kept)) {
      EXPECT_EQ(testsupport::processesIn(entry.path()), std::vector<std::string>{}) << contestant;
    }
    EXPECT_EQ(processesOf(hostileProgram.string()), std::vector<std::string>{}) << contestant;
    EXPECT_EQ(processesOf(model.string()), std::vector<std::string>{}) << contestant;
    return rows.empty() ? testsupport::ReportRow{} : rows[0];
  }

  std::string hostile(const std::string& arguments) { return hostileProgram.string() + " " + arguments; }

  testsupport::TempDir dir;
  const fs::path hostileProgram = dir / "programs" / "hostile_contestant";
  const fs::path model = dir / "programs" / "model-contestant";
  testsupport::RunResult last;
  int runs = 0;
};

TEST_F(PosixHostileContestant, GetsItsOwnVerdictAndHarmsNoLaterRun) {
  struct Attack { std::string arguments; const char* verdict; int score; };
  const Attack attacks[] = {
      {"forges-result", "WRONG", 0},
      {"signals-judges", "WRONG", 0},
      {"lingers", "WRONG", 0},
      // The grader's DONE counts although a process still holds the output.
      {"keeps-output-open " + model.string(), "OK", 10},
      {"fork-storm 3000", "WRONG", 0},
      {"floods 64", "format fault", 0},
      {"floods 64 lf", "format fault", 0},
      {"probes-sandbox", "WRONG", 0},
  };
  for (const Attack& attack : attacks) {
    const auto row = judge(hostile(attack.arguments), {"--time-limit", "20000"});
    ASSERT_FALSE(row.verdict.empty()) << attack.arguments << last.err;
    EXPECT_EQ(row.verdict, attack.verdict) << attack.arguments << ": " << row.detail << last.err;
    EXPECT_EQ(row.score, attack.score) << attack.arguments;
    EXPECT_NE(last.out.find("Total score: " + std::to_string(attack.score) + " of 10"), std::string::npos)
        << attack.arguments << last.out;

    const auto next = judge(model.string(), {"--time-limit", "20000"});
    EXPECT_EQ(next.verdict, "OK") << "after " << attack.arguments << ": " << next.detail;
    EXPECT_EQ(next.score, 10) << "after " << attack.arguments;
  }
}

TEST_F(PosixHostileContestant, EscapesCannotDressAFaultAsAScore) {
  const fs::path json = dir / "report.json";
  const auto row = judge(hostile("escapes"), {"--time-limit", "20000"});
  EXPECT_EQ(row.verdict, "format fault");
  EXPECT_EQ(last.out.find('\x1b'), std::string::npos) << last.out;
  EXPECT_EQ(last.out.find('\r'), std::string::npos) << last.out;
  EXPECT_NE(last.out.find("Total score: 0 of 10"), std::string::npos) << last.out;
  // The relay drops the carriage return.
  EXPECT_NE(last.out.find("\\x1b[2K\\x1b[1AOK 10 Total score: 10 of 10 \\xff\\xfe\\xc3"), std::string::npos)
      << last.out;
  EXPECT_TRUE(validUtf8(readFile(dir / "report.csv")));
  std::vector<std::string> argv = {targetPath("judge-all"), "--report", json.string()};
  for (const auto& option : testsupport::judgeAllBaseOptions(HERDKIT_SANITIZED)) argv.push_back(option);
  argv.insert(argv.end(), {hostile("escapes"), (dir / "herds").string()});
  testsupport::run(argv, {dir.path(), "", 300000});
  EXPECT_TRUE(validUtf8(readFile(json))) << readFile(json);
  EXPECT_NE(readFile(json).find("\\\\x1b[2K"), std::string::npos) << readFile(json);
  // The kept result.txt is the grader's, byte for byte.
  EXPECT_EQ(readFile(dir / "kept-1" / "001-ten" / "result.txt"),
            "Wrong: unexpected input format: \x1b[2K\x1b[1AOK 10 Total score: 10 of 10 \xff\xfe\xc3\n");
}

// A flood of 512 MiB in one line: the relay keeps at most 1 MiB of it and
// judge-all reads the transcript as a stream, so no process of the judging
// grows anywhere near the flood (the bound leaves room for a sanitizer's
// own memory).
TEST_F(PosixHostileContestant, FloodLeavesTheJudgingSmall) {
  const auto row = judge(hostile("floods 512 lf"), {"--time-limit", "60000"});
  EXPECT_EQ(row.verdict, "format fault") << row.detail;
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_LT(usage.ru_maxrss, 128 * 1024) << "largest process of the run, in KiB";
}

TEST_F(PosixHostileContestant, MemoryLimitHoldsAndCanBeRaised) {
  if (HERDKIT_SANITIZED) GTEST_SKIP() << "a program built with AddressSanitizer cannot run under a memory limit";
  // Generous time: a busy machine must not turn a verdict into "Time limit".
  const std::string time = "60000";
  const auto tight = judge(hostile("allocates 128"), {"--memory-limit", "64", "--time-limit", time});
  EXPECT_EQ(tight.verdict, "WRONG") << tight.detail;
  const auto raised = judge(hostile("allocates 128"), {"--memory-limit", "256", "--time-limit", time});
  EXPECT_EQ(raised.verdict, "format fault") << raised.detail;
  const auto byDefault = judge(hostile("allocates 400"), {"--time-limit", time});
  EXPECT_EQ(byDefault.verdict, "format fault") << "the default is 1024 MB: " << byDefault.detail;
}

TEST_F(PosixHostileContestant, NoSandboxIsAnnouncedAndWithoutBwrapJudgingStops) {
  const auto row = judge(model.string(), {"--no-sandbox"});
  EXPECT_EQ(row.score, 10);
  EXPECT_NE(last.err.find("can forge its score"), std::string::npos) << last.err;

  // Without bwrap along PATH judge-all refuses in one line naming the package.
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  const auto run = testsupport::run({"/usr/bin/env", "PATH=" + bin.string(), targetPath("judge-all"),
                                     model.string(), (dir / "herds").string()},
                                    {dir.path(), "", 60000});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("install the package bubblewrap"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST(PosixGraderHardening, DoesNotFollowASymlinkAtResultTxt) {
  testsupport::TempDir dir;
  writeFile(dir / "guess.in", "2 1\nX\nY\n");
  writeFile(dir / "elsewhere", "precious\n");
  fs::create_symlink(dir / "elsewhere", dir / "result.txt");
  const auto run = testsupport::run({targetPath("herdjudge")}, {dir.path(), "C 1\n", 30000});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("herdjudge: cannot create result.txt in the current directory: it is a symbolic link"),
            std::string::npos) << run.err;
  EXPECT_EQ(readFile(dir / "elsewhere"), "precious\n");
}

TEST(PosixGraderHardening, ClosedStandardOutputTakesNoReplyIntoResultTxt) {
  testsupport::TempDir dir;
  writeFile(dir / "guess.in", "2 1\nX\nY\n");
  for (const char* closing : {">&-", "<&-", "2>&-"}) {
    const std::string script = "printf 'Q 1 X\\nC 2\\n' | " + targetPath("herdjudge") + " " + closing;
    testsupport::run({"/bin/sh", "-c", script}, {dir.path(), "", 30000});
    const std::string result = readFile(dir / "result.txt");
    EXPECT_FALSE(result.empty()) << closing;
    for (const char* reply : {"DONE", "ABORT"}) {
      EXPECT_EQ(result.find(reply), std::string::npos) << closing << ": " << result;
    }
    const bool verdictFirst = result.rfind("10\n", 0) == 0 || result.rfind("WRONG\n", 0) == 0 ||
                              result.rfind("Wrong: unexpected input format: ", 0) == 0;
    EXPECT_TRUE(verdictFirst) << closing << ": " << result;
  }
}

}  // namespace
