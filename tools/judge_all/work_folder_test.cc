/*
 * Tests WorkFolder only through its public calls: how run folders are named, that a temporary root
 * is fresh, absolute and empty and goes with everything in it, that a kept root is made when
 * missing and stays, and that a --keep path holding anything is refused. A test that makes a
 * temporary root ends with removeUnlessKept, so nothing is left behind.
 */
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
  // The width is three digits or the count's own width, whichever is more: index 41 of 1000 is
  // position 42, four digits wide, so "0042". Only the herd's folders and its last extension go,
  // so "two.dots.in" gives "two.dots".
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
  // A file two levels down shows that removal takes the root's contents along with it.
  placeFile(first.root() / "001-a" / "logfile.log", "1: Q 1 X\n");
  first.removeUnlessKept();
  second.removeUnlessKept();
  EXPECT_FALSE(fs::exists(first.root()));
  EXPECT_FALSE(fs::exists(second.root()));
}

TEST(WorkFolder, KeptFolderIsMadeWhenMissingAndStays) {
  testsupport::TempDir dir;
  fs::create_directories(dir / "empty");
  // Two accepted cases: a path whose parents are also missing, and a folder that exists but is
  // empty.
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
    EXPECT_EQ(std::string(error.what()), "the --keep folder " + (dir / "used").string() + " is not empty");
  }
  // A refused folder keeps what it held.
  EXPECT_EQ(readFile(dir / "used" / "001-a" / "result.txt"), "OK");
  // A file in its place cannot become the folder.
  placeFile(dir / "file", "mine");
  // Any exception counts here, not only a UsageError.
  EXPECT_ANY_THROW(WorkFolder(dir / "file"));
  EXPECT_EQ(readFile(dir / "file"), "mine");
}

}  // namespace
}  // namespace judgeall
