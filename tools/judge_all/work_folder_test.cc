#include "work_folder.h"

#include <gtest/gtest.h>

#include "e2e.h"
#include "placed_file.h"
#include "usage_error.h"

namespace judgeall {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

TEST(WorkFolder, RunFoldersAreNamedByPositionAndHerd) {
  const WorkFolder work(std::nullopt);
  struct Case { std::size_t index, count; const char* herd; const char* name; };
  const Case cases[] = {
      {0, 1, "herds/big.in", "001-big"},
      {9, 10, "b.in", "010-b"},
      {998, 999, "b.in", "999-b"},
      {41, 1000, "b.in", "0042-b"},
      {9999, 10000, "b.in", "10000-b"},
      {0, 1, "plain", "001-plain"},
      {0, 1, "two.dots.in", "001-two.dots"},
  };
  for (const Case& c : cases) EXPECT_EQ(work.runFolder(c.index, c.count, c.herd), work.root() / c.name) << c.name;
  work.removeUnlessKept();
}

TEST(WorkFolder, TemporaryFolderIsFreshAndGoesWithAllItHolds) {
  const WorkFolder first(std::nullopt), second(std::nullopt);
  EXPECT_FALSE(first.kept());
  EXPECT_NE(first.root(), second.root());
  for (const WorkFolder* work : {&first, &second}) {
    EXPECT_TRUE(work->root().is_absolute());
    EXPECT_TRUE(fs::is_directory(work->root()));
    EXPECT_TRUE(fs::is_empty(work->root()));
  }
  placeFile(first.root() / "001-a" / "logfile.log", "1: Q 1 X\n");
  first.removeUnlessKept();
  second.removeUnlessKept();
  EXPECT_FALSE(fs::exists(first.root()));
  EXPECT_FALSE(fs::exists(second.root()));
}

TEST(WorkFolder, KeptFolderIsMadeWhenMissingAndStays) {
  testsupport::TempDir dir;
  fs::create_directories(dir / "empty");
  for (const fs::path& keep : {dir / "new" / "deeper", dir / "empty"}) {
    const WorkFolder work(keep);
    EXPECT_TRUE(work.kept());
    EXPECT_EQ(work.root(), keep);
    placeFile(work.runFolder(0, 1, "a.in") / "result.txt", "OK");
    work.removeUnlessKept();
    EXPECT_EQ(readFile(keep / "001-a" / "result.txt"), "OK");
  }
}

TEST(WorkFolder, KeptFolderMustHoldNothing) {
  testsupport::TempDir dir;
  placeFile(dir / "used" / "001-a" / "result.txt", "OK");
  try {
    const WorkFolder work(dir / "used");
    ADD_FAILURE() << "took a folder in use";
  } catch (const UsageError& error) {
    EXPECT_EQ(std::string(error.what()), "the --keep folder " + (dir / "used").string() +
                                              " is not empty (--resume judges only the runs it does not hold)");
  }
  EXPECT_EQ(readFile(dir / "used" / "001-a" / "result.txt"), "OK");
  // A file in its place cannot become the folder.
  placeFile(dir / "file", "mine");
  EXPECT_ANY_THROW(WorkFolder(dir / "file"));
  EXPECT_EQ(readFile(dir / "file"), "mine");
}

// --resume takes a folder of judge-all's own runs as it is, and no other.
TEST(WorkFolder, ResumeTakesOnlyAFolderOfJudgeAllsRuns) {
  testsupport::TempDir dir;
  {
    const WorkFolder first(dir / "kept");
    placeFile(first.runFolder(2, 10, "herds/c.in", "alice") / "judged.txt", "a record");
  }
  EXPECT_THROW(WorkFolder(dir / "kept"), UsageError);
  const WorkFolder resumed(dir / "kept", true);
  EXPECT_EQ(readFile(dir / "kept" / "alice" / "003-c" / "judged.txt"), "a record");
  const WorkFolder fresh(dir / "new", true);
  EXPECT_TRUE(fs::exists(dir / "new" / kKeptFolderMark));
  placeFile(dir / "other" / "notes.txt", "mine");
  try {
    const WorkFolder work(dir / "other", true);
    ADD_FAILURE() << "resumed a folder of something else";
  } catch (const UsageError& error) {
    EXPECT_NE(std::string(error.what()).find("holds no runs of judge-all"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace judgeall
