// judge-all's start check and --expose with the Linux sandbox: a program
// whose interpreter lies in a folder that the sandbox hides is refused with
// a hint that names it, and judged once the folder is exposed.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e.h"
#include "judge_all_report.h"

namespace {

namespace fs = std::filesystem;
using testsupport::targetPath;
using testsupport::writeFile;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class PosixStartCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"runtimer", "relay", "herdjudge", "judge-all", "judge-sandbox", "model-contestant"}) {
      if (!fs::exists(targetPath(program))) GTEST_SKIP() << targetPath(program) << " is not built";
    }
    // A runtime of its own outside the system folders: a shell and the
    // model, which a script runs with that shell.
    fs::create_directories(runtime);
    fs::copy_file("/bin/sh", runtime / "sh");
    fs::copy_file(targetPath("model-contestant"), runtime / "model");
    writeFile(script, "#!" + (runtime / "sh").string() + "\nexec " + (runtime / "model").string() + "\n");
    fs::permissions(script, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
    writeFile(dir / "four.in", "4 2\nX X\nX Y\nY X\nY Y\n");
  }

  testsupport::RunResult judge(const std::vector<std::string>& options) const {
    std::vector<std::string> argv = {targetPath("judge-all")};
    for (const auto& option : testsupport::judgeAllBaseOptions(HERDKIT_SANITIZED)) argv.push_back(option);
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {script.string(), (dir / "four.in").string()});
    return testsupport::run(argv, {dir.path(), "", 120000});
  }

  testsupport::TempDir dir;
  const fs::path runtime = dir / "runtime";
  const fs::path script = dir / "solution.sh";
};

TEST_F(PosixStartCheck, HiddenInterpreterIsRefusedUntilItsFolderIsExposed) {
  const auto hidden = judge({});
  EXPECT_EQ(hidden.exitCode, 2) << hidden.out << hidden.err;
  EXPECT_EQ(hidden.out, "");
  EXPECT_TRUE(contains(hidden.err, "judge-all: the contestant cannot start, so no herd is judged: its program "
                                   "cannot be run: No such file or directory\n  try: " +
                                       (runtime / "sh").string() +
                                       " lies under a home folder or another place that the sandbox hides: name an "
                                       "interpreter of the system folders, or show its folder with --expose DIR\n"))
      << hidden.err;

  const auto exposed = judge({"--expose", runtime.string()});
  EXPECT_EQ(exposed.exitCode, 0) << exposed.out << exposed.err;
  EXPECT_TRUE(contains(exposed.out, "Total score: 10 of 10")) << exposed.out;

  // Without the sandbox nothing is hidden.
  const auto trusted = judge({"--no-sandbox"});
  EXPECT_TRUE(contains(trusted.out, "Total score: 10 of 10")) << trusted.out << trusted.err;
}

// The runs, the --keep folder and the grader's tools are never shown.
TEST_F(PosixStartCheck, ExposedFolderMayShowNothingOfTheJudges) {
  const std::string tools = fs::path(targetPath("judge-all")).parent_path().string();
  struct Case { std::vector<std::string> options; std::string message; };
  const Case cases[] = {
      {{"--expose", "/"}, "--expose /: it is the root folder"},
      {{"--expose", tools}, "--expose " + tools + ": it holds the grader's tools"},
      {{"--keep", (dir / "kept").string(), "--expose", dir.path().string()},
       "--expose " + dir.path().string() + ": it holds the --keep folder"},
      {{"--expose", (dir / "four.in").string()}, "--expose " + (dir / "four.in").string() + ": it is no folder"},
  };
  for (const Case& c : cases) {
    const auto run = judge(c.options);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_TRUE(contains(run.err, "judge-all: " + c.message)) << run.err;
    EXPECT_FALSE(fs::exists(dir / "kept")) << c.message;
  }
}

}  // namespace
