// herdcheck as a judge runs it: a line per herd in the order judge-all
// would judge them, and an exit status that says whether all can be judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "e2e.h"

namespace fs = std::filesystem;
using testsupport::withLineEnds;

namespace {

// Each test gets a temporary folder with a herds folder and a bad.in beside it. b-four.in is
// written before a-two.in, so output that lists a-two first shows name order rather than write
// order. notes.txt is not a *.in file and must be left out. bad.in holds the value Q, which the
// grader refuses.
class Herdcheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing binary skips the test instead of failing it, so this suite can run in builds
    // without herdcheck.
    if (!fs::exists(testsupport::targetPath("herdcheck")))
      GTEST_SKIP() << testsupport::targetPath("herdcheck") << " is not built";
    fs::create_directory(dir / "herds");
    testsupport::writeFile(dir / "herds" / "b-four.in", "4 2\nX X\nX Y\nY X\nY Y\n");
    testsupport::writeFile(dir / "herds" / "a-two.in", "2 1\nX\nY\n");
    testsupport::writeFile(dir / "herds" / "notes.txt", "not a herd");
    testsupport::writeFile(dir / "bad.in", "4 2\nX X\nX Q\nY X\nY Y\n");
  }
  // Puts the command's words before the arguments and runs the program in the temporary folder, so
  // relative arguments such as "herds" and "bad.in" resolve there.
  testsupport::RunResult herdcheck(std::vector<std::string> arguments) {
    std::vector<std::string> command = testsupport::targetCommand("herdcheck");
    arguments.insert(arguments.begin(), command.begin(), command.end());
    testsupport::RunOptions options;
    options.workDir = dir.path();
    return testsupport::run(arguments, options);
  }
  testsupport::TempDir dir;
};

// Only the two .in files are listed, with the singular "1 attribute" and the plural "2
// attributes", then the all-good summary with exit status 0.
TEST_F(Herdcheck, PrintsEachHerdOfAFolderInNameOrder) {
  auto result = herdcheck({"herds"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The folder's path as given, joined with each name by the system's
  // separator (a backslash on Windows).
  std::replace(result.out.begin(), result.out.end(), '\\', '/');
  EXPECT_EQ(result.out, withLineEnds("herds/a-two.in: 2 cows, 1 attribute, optimum 1\n"
                                     "herds/b-four.in: 4 cows, 2 attributes, optimum 2\n"
                                     "all 2 herds can be judged\n"));
}

// A bad herd does not stop the run: the herds are printed in command-line order, each by the path
// as given. The exit status is 1 and the summary counts the bad ones.
TEST_F(Herdcheck, NamesABadHerdByItsPathWithTheGradersDiagnostic) {
  const auto result = herdcheck({"bad.in", "herds/a-two.in"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            withLineEnds("bad.in: cannot be judged: cow 2, attribute 2: value \"Q\" does not begin with X, Y or Z\n"
                         "herds/a-two.in: 2 cows, 1 attribute, optimum 1\n"
                         "1 of 2 herds cannot be judged\n"));
}

// In every case the exit status is 2 and nothing reaches stdout. In the last case bad.in exists
// but missing.in does not, so the whole command line is refused before any herd is checked.
TEST_F(Herdcheck, RefusesABadCommandLineBeforeCheckingAnything) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{}, "no herd file or folder given"},
      {{"--fast", "bad.in"}, "unknown option \"--fast\""},
      {{"bad.in", "missing.in"}, "no herd file or folder missing.in"},
  };
  for (const auto& c : cases) {
    const auto result = herdcheck(c.arguments);
    EXPECT_EQ(result.exitCode, 2) << c.message;
    EXPECT_EQ(result.out, "") << c.message;
    EXPECT_EQ(result.err, withLineEnds("herdcheck: " + c.message + "\n(herdcheck --help lists the options)\n"));
  }
  // --help is the one option that ends the run with status 0.
  const auto help = herdcheck({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: herdcheck HERD..."), std::string::npos);
}

}  // namespace
