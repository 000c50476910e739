// Judged runs one after another, as a contest judges them:
//   runtimer "relay \"<contestant>\" herdjudge" <ms>
// After all of them no process is left in the run's directory, the
// directory holds only the run's own files, and no temporary file is left.
// HERDKIT_MANY_RUNS sets the number of runs: 100 by default, so that the
// sanitizer build of the suite stays short; make test-many-runs runs 1,000.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "command_line.h"
#include "e2e.h"

using namespace testsupport;

namespace {

int runCount() {
  const char* text = std::getenv("HERDKIT_MANY_RUNS");
  int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 100;
}

std::set<std::string> namesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// Sets an environment variable for the scope, so that every program run
// meanwhile inherits it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (hadOld_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

TEST(PosixManyRunsTest, LeaveNoProcessAndNoTemporaryFile) {
  TempDir dir, temp;
  ScopedEnv tmpdir("TMPDIR", temp.path().string());
  writeFile(dir / "guess.in", "4 2\nX X\nX Y\nY X\nY Y\n");
  writeFile(dir / "questions", "Q 1 X\nQ 2 X\nC 1\n");
  std::string relayLine = platform::joinCommandLine(
      {targetPath("relay"), platform::joinCommandLine({helperPath("plays_script"), "questions"}),
       targetPath("herdjudge")});
  std::vector<std::string> argv = targetCommand("runtimer");
  argv.push_back(relayLine);
  argv.push_back("20000");
  RunOptions options;
  options.workDir = dir.path();
  int runs = runCount();
  for (int i = 0; i < runs; ++i) {
    RunResult r = run(argv, options);
    ASSERT_EQ(r.exitCode, 0) << "run " << i << ": " << r.out;
    ASSERT_FALSE(readFile(dir / "result.txt").empty()) << "run " << i;
  }
  EXPECT_EQ(processesIn(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(namesIn(dir.path()),
            (std::set<std::string>{"guess.in", "questions", "logfile.log", "result.txt"}));
  EXPECT_EQ(namesIn(temp.path()), std::set<std::string>{});
}

}  // namespace
