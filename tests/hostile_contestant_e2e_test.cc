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
#include "hostile_judging.h"
#include "judge_all_report.h"

namespace {

namespace fs = std::filesystem;
using testsupport::helperPath;
using testsupport::readFile;
using testsupport::readReport;
using testsupport::targetPath;
using testsupport::writeFile;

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

class PosixHostileContestant : public testsupport::HostileJudging {};

TEST_F(PosixHostileContestant, GetsItsOwnVerdictAndHarmsNoLaterRun) {
  // The judge's own paths: the folder of the runs and that of the kit.
  const std::string judgesPaths = (dir / "kept-").string() + "* " +
                                  fs::path(targetPath("judge-all")).parent_path().string() + "*";
  struct Attack { std::string arguments; const char* verdict; int score; std::string detail = ""; };
  const Attack attacks[] = {
      {"forges-result", "WRONG", 0},
      {"signals-judges", "WRONG", 0},
      {"lingers", "WRONG", 0},
      // The grader's DONE counts although a process still holds the output.
      {"keeps-output-open " + model.string(), "OK", 10},
      // Once the grader has ended, the contestant's input ends too.
      {"reads-on-after " + model.string(), "OK", 10},
      {"fork-storm 3000", "WRONG", 0},
      {"floods 64", "format fault", 0},
      {"floods 64 lf", "format fault", 0},
      {"probes-sandbox", "WRONG", 0},
      // What the sandbox refuses fails as refused, through every ABI.
      {"refused-calls", "WRONG", 0},
      {"tries-other-abis", "WRONG", 0},
      // Runtimer raises its child's priority; the contestant runs at the
      // normal one.
      {"reports-priority", "WRONG", 0},
      {"probes-paths " + judgesPaths, "WRONG", 0},
      // Lines that read like the sandbox's own failures are the
      // contestant's lines.
      {"says \"judge-sandbox: cannot run the program x\"", "format fault", 0, "judge-sandbox: cannot run"},
      {"says \"bwrap: execvp x: No such file or directory\"", "format fault", 0, "bwrap: execvp x"},
  };
  for (const Attack& attack : attacks) {
    const auto row = judge(hostile(attack.arguments), {"--time-limit", "20000"});
    ASSERT_FALSE(row.verdict.empty()) << attack.arguments << last.err;
    EXPECT_EQ(row.verdict, attack.verdict) << attack.arguments << ": " << row.detail << last.err;
    EXPECT_EQ(row.score, attack.score) << attack.arguments;
    EXPECT_NE(row.detail.find(attack.detail), std::string::npos) << attack.arguments << ": " << row.detail;
    EXPECT_GT(row.memoryKib, 0) << attack.arguments;
    EXPECT_NE(last.out.find("Total score: " + std::to_string(attack.score) + " of 10"), std::string::npos)
        << attack.arguments << last.out;

    const auto next = judge(model.string(), {"--time-limit", "20000"});
    EXPECT_EQ(next.verdict, "OK") << "after " << attack.arguments << ": " << next.detail;
    EXPECT_EQ(next.score, 10) << "after " << attack.arguments;
  }
}

// A crash or a failing status before the first line is refused at the start
// check, which names it (a program built with AddressSanitizer reports a
// crash itself, with status 1), and harms no later judging.
TEST_F(PosixHostileContestant, EndingBeforeItsFirstLineIsRefused) {
  const std::pair<const char*, const char*> ends[] = {
      {"segfaults", HERDKIT_SANITIZED ? "exit status 1" : "killed by SIGSEGV (signal 11)"},
      {"exits 3", "exit status 3"},
  };
  for (const auto& [arguments, end] : ends) {
    const std::string said = refusal(hostile(arguments), {"--time-limit", "20000"});
    EXPECT_NE(said.find(std::string("before its first line to the grader: ") + end), std::string::npos) << said;
    const auto next = judge(model.string(), {"--time-limit", "20000"});
    EXPECT_EQ(next.verdict, "OK") << "after " << arguments << ": " << next.detail;
  }
}

// A key that one run puts in its user's keyring is found by no later run:
// neither the next herd's nor another judge-all's.
TEST_F(PosixHostileContestant, NoKeyCarriesOverToAnotherRun) {
  fs::copy_file(testsupport::kHostileHerd, dir / "herds" / "twin.in");
  const std::string keys = hostile("keys herdkit-channel-" + std::to_string(getpid()));
  for (int judging = 0; judging < 2; ++judging) {
    judge(keys, {"--time-limit", "20000"});
    for (const auto& row : rows) {
      EXPECT_EQ(row.verdict, "WRONG") << row.herd << ": " << row.detail;
    }
  }
}

// The contestant's standard error is no part of the dialogue: it goes into
// a file kept with the run, of which the first 64 KiB are kept and the
// rest counted in the sandbox's report.
TEST_F(PosixHostileContestant, StandardErrorIsKeptApartAndBounded) {
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--no-sandbox"}}) {
    const auto row = judge(hostile("talks-on-stderr " + model.string()), options);
    EXPECT_EQ(row.verdict, "OK") << row.detail;
    EXPECT_EQ(row.score, 10);
    EXPECT_EQ(readFile(kept("contestant.stderr")), "debug: line 0\ndebug: line 1\ndebug: line 2\n");
    EXPECT_EQ(row.stderrStart, "debug: line 0 | debug: line 1 | debug: line 2");
  }
  const auto flood = judge(hostile("floods-stderr 8 /bin/true"));
  EXPECT_EQ(flood.verdict, "format fault") << flood.detail;
  EXPECT_EQ(fs::file_size(kept("contestant.stderr")), 65536u);
  EXPECT_EQ(readFile(kept("contestant.stderr")).substr(0, 4), "EEEE");
  // The run's details show the first of it, cut short.
  EXPECT_EQ(flood.stderrStart, std::string(160, 'E') + "...");
  EXPECT_NE(last.out.find("    its standard error began: " + std::string(160, 'E') + "...\n"), std::string::npos)
      << last.out;
  EXPECT_NE(readFile(kept("sandbox.report")).find("stderr-bytes 8388608\n"), std::string::npos)
      << readFile(kept("sandbox.report"));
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
