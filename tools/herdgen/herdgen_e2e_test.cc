// herdgen writing into folders: missing ones are made, and a file that
// cannot be written is refused with the reason.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::targetPath;

namespace {

// Each test gets a fresh TempDir as herdgen's working folder, so relative paths in the arguments
// land inside it; SetUp skips the test when the binary has not been built.
class Herdgen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(targetPath("herdgen"))) GTEST_SKIP() << targetPath("herdgen") << " is not built";
  }
  // The target command is a list and is put before the arguments, so a command of several words
  // still works.
  testsupport::RunResult herdgen(std::vector<std::string> arguments) {
    std::vector<std::string> command = testsupport::targetCommand("herdgen");
    arguments.insert(arguments.begin(), command.begin(), command.end());
    testsupport::RunOptions options;
    options.workDir = dir.path();
    return testsupport::run(arguments, options);
  }
  testsupport::TempDir dir;
};

TEST_F(Herdgen, MakesTheMissingFoldersOfOutAndDir) {
  const auto one = herdgen({"--cows", "5", "--attributes", "3", "--out", "herds/new/five.in"});
  EXPECT_EQ(one.exitCode, 0) << one.err;
  // The first line holds the cow count and then the attribute count as given, so "--cows 5
  // --attributes 3" gives "5 3\n".
  EXPECT_EQ(readFile(dir / "herds/new/five.in").substr(0, 4), "5 3\n");

  const auto many = herdgen({"--dir", "more/herds", "--count", "2", "--cows", "4"});
  EXPECT_EQ(many.exitCode, 0) << many.err;
  // With a count of 2 the number is still padded to three digits, which gives herd-002.in.
  EXPECT_TRUE(fs::exists(dir / "more/herds/herd-002.in"));
}

// The first two cases fail while making a folder, because a plain file sits where the folder
// should be. The third is refused by the existence check. All three end in the runtime_error path,
// which gives exit status 1.
TEST_F(Herdgen, SaysWhyItCannotWrite) {
  testsupport::writeFile(dir / "plain-file", "");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--out", "plain-file/herd.in"}, "herdgen: cannot make the folder plain-file: Not a directory\n"},
      {{"--dir", "plain-file", "--count", "1"}, "herdgen: cannot make the folder plain-file: Not a directory\n"},
      {{"--out", "plain-file"}, "herdgen: plain-file already exists; herdgen does not overwrite files\n"},
  };
  for (const Case& c : cases) {
    const auto result = herdgen(c.arguments);
    EXPECT_EQ(result.exitCode, 1) << c.arguments[1];
    EXPECT_EQ(result.err, testsupport::withLineEnds(c.message));
  }
  // None of the refused runs may have changed the existing file.
  EXPECT_EQ(readFile(dir / "plain-file"), "");
}

}  // namespace
