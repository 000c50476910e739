// judge-sandbox on its own, started as relay starts it: the bytes it puts
// before the dialogue on the contestant's input, and its report of a run,
// also of one that fails on the sandbox's side.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e.h"
#include "sandbox_report.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

struct SandboxRun {
  int status = -1;
  std::string output;  // the contestant's standard output
  sandboxreport::Report report;
  std::string reportText;
};

class PosixJudgeSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(testsupport::targetPath("judge-sandbox"))) GTEST_SKIP() << "judge-sandbox is not built";
    writeFile(dir / "guess.in", "2 1\nX\nY\n");
  }

  // The options of every run: its files in `dir`, and as root a user of
  // its own.
  std::vector<std::string> command(std::vector<std::string> options, const std::vector<std::string>& program) {
    std::vector<std::string> words = {testsupport::targetPath("judge-sandbox"), "--report", "sandbox.report",
                                      "--stderr", "contestant.stderr"};
    if (geteuid() == 0 && std::find(options.begin(), options.end(), "--no-isolation") == options.end()) {
      words.insert(words.end(), {"--user", "1900000000"});
    }
    words.insert(words.end(), options.begin(), options.end());
    words.push_back("--");
    words.insert(words.end(), program.begin(), program.end());
    return words;
  }

  // Runs judge-sandbox in `dir` with its input a pipe, as relay does:
  // `dialogue` goes into that pipe only after the contestant's first line,
  // `onStart` is called with judge-sandbox's pid once that line has come.
  SandboxRun run(const std::vector<std::string>& words, const std::string& dialogue = "",
                 const std::function<void(pid_t)>& onStart = [](pid_t) {}) {
    int input[2], output[2];
    EXPECT_EQ(pipe2(input, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      std::vector<char*> argv;
      for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(input[0]);
    close(output[1]);
    SandboxRun result;
    bool started = false;
    char chunk[65536];
    for (ssize_t got; (got = read(output[0], chunk, sizeof chunk)) > 0;) {
      result.output.append(chunk, static_cast<std::size_t>(got));
      if (!started && result.output.find('\n') != std::string::npos) {
        started = true;
        onStart(child);
        EXPECT_EQ(write(input[1], dialogue.data(), dialogue.size()), static_cast<ssize_t>(dialogue.size()));
        close(input[1]);
        input[1] = -1;
      }
    }
    if (input[1] >= 0) close(input[1]);
    close(output[0]);
    waitpid(child, &result.status, 0);
    result.reportText = readFile(dir / "sandbox.report");
    result.report = sandboxreport::parse(result.reportText);
    return result;
  }

  testsupport::TempDir dir;
};

// The prefix comes first on the contestant's input, then what the relay
// sends, in and out of the sandbox and however long the prefix is (beyond
// a pipe's own room too).
TEST_F(PosixJudgeSandbox, PutsThePrefixBeforeTheDialogue) {
  const std::vector<std::string> echo = {"/bin/sh", "-c", "echo ready; exec cat"};
  for (const std::size_t length : {std::size_t{9}, std::size_t{200000}}) {
    std::string prefix(length - 1, 'p');
    prefix += '\n';
    writeFile(dir / "prefix", prefix);
    for (const std::vector<std::string>& isolation : {std::vector<std::string>{}, {"--no-isolation"}}) {
      std::vector<std::string> options = {"--herd", "guess.in", "--stdin-prefix", "prefix"};
      options.insert(options.end(), isolation.begin(), isolation.end());
      const SandboxRun result = run(command(options, echo), "dialogue\n");
      EXPECT_EQ(result.output, "ready\n" + prefix + "dialogue\n") << result.reportText;
      EXPECT_TRUE(result.report.complete) << result.reportText;
      EXPECT_EQ(result.report.exitStatus, 0);
    }
  }
  // Only a pipe takes a prefix: a contestant's input that is a file is
  // refused, on the sandbox's side.
  writeFile(dir / "input", "x\n");
  std::string line;
  for (const std::string& word : command({"--stdin-prefix", "prefix"}, echo)) line += "'" + word + "' ";
  const auto refused = testsupport::run({"/bin/sh", "-c", line + "< input"}, {dir.path(), "", 60000});
  EXPECT_EQ(refused.exitCode, 125);
  const auto report = sandboxreport::parse(readFile(dir / "sandbox.report"));
  EXPECT_FALSE(report.started);
  EXPECT_NE(report.failure.find("is no pipe"), std::string::npos) << report.failure;
}

// The report tells how the contestant ended, with its standard error in a
// file of its own; a failure of the sandbox before the contestant starts
// leaves no "started", one after it an error record.
TEST_F(PosixJudgeSandbox, ReportsTheContestantsEndAndItsOwnFailures) {
  const SandboxRun ended = run(command({"--herd", "guess.in"}, {"/bin/sh", "-c", "echo out; echo err >&2; exit 7"}));
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.output, "out\n");
  EXPECT_TRUE(ended.report.started && ended.report.complete) << ended.reportText;
  EXPECT_EQ(ended.report.exitStatus, 7);
  EXPECT_EQ(ended.report.stderrBytes, 4);
  EXPECT_GT(ended.report.peakKib, 0);
  EXPECT_EQ(readFile(dir / "contestant.stderr"), "err\n");

  struct Failure { std::vector<std::string> words; bool started; const char* reason; };
  const Failure failures[] = {
      {command({"--herd", "no-such-herd"}, {"/bin/true"}), false, "cannot open the herd no-such-herd"},
      {command({}, {"/no/such/program"}), true, "cannot run the program /no/such/program: No such file or directory"},
  };
  for (const Failure& failure : failures) {
    const SandboxRun failed = run(failure.words);
    EXPECT_EQ(WEXITSTATUS(failed.status), 125) << failed.reportText;
    EXPECT_EQ(failed.report.started, failure.started) << failed.reportText;
    EXPECT_NE(failed.report.failure.find(failure.reason), std::string::npos) << failed.reportText;
    EXPECT_EQ(failed.output, "") << "a failure of the sandbox never reaches the contestant's output";
  }
}

// The pid of a child of `parent` named `name`; 0 when there is none.
pid_t childNamed(pid_t parent, const std::string& name) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = readFile(entry.path() / "stat");
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (stat.substr(open + 1, close - open - 1) == name && std::atoi(stat.c_str() + close + 4) == parent) {
      return std::atoi(entry.path().filename().c_str());
    }
  }
  return 0;
}

// A supervisor that ends without its report, which the contestant cannot
// bring about, shows in bwrap's status record.
TEST_F(PosixJudgeSandbox, SaysWhenTheSandboxEndsWithoutItsReport) {
  const auto killSupervisor = [](pid_t sandbox) {
    // The outer step has become bwrap, the supervisor's parent.
    const pid_t supervisor = childNamed(sandbox, "judge-sandbox");
    ASSERT_GT(supervisor, 0);
    kill(supervisor, SIGKILL);
  };
  const SandboxRun result =
      run(command({"--herd", "guess.in"}, {"/bin/sh", "-c", "echo ready; exec sleep 60"}), "", killSupervisor);
  EXPECT_TRUE(result.report.started);
  EXPECT_FALSE(result.report.complete);
  EXPECT_EQ(result.report.failure, "the sandbox ended before its report was complete: status 137")
      << result.reportText;
}

}  // namespace
