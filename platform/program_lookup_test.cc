// The program lookup's one rule, on POSIX files of each kind.
#include "program_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>

#include "e2e.h"

using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;

// A folder with two folders of programs, a and b, and a plain file:
//   a/both, b/both     programs in both folders
//   a/plain            not executable; b/plain a program
//   a/folder           a folder; b/folder a program
//   here/prog          a program, for names with a folder
class LookupTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"a", "b", "here"}) fs::create_directory(dir / folder);
    program("a/both");
    program("b/both");
    testsupport::writeFile(dir / "a/plain", "data\n");
    program("b/plain");
    fs::create_directory(dir / "a/folder");
    program("b/folder");
    program("here/prog");
    testsupport::writeFile(dir / "file", "data\n");
  }

  void program(const std::string& name) {
    testsupport::writeFile(dir / name, "#!/bin/sh\n");
    fs::permissions(dir / name, fs::perms::owner_all);
  }

  // A folder list with {a}, {b} and {file} standing for paths in the folder.
  std::string folders(std::string list) const {
    for (const char* name : {"a", "b", "file"}) {
      const std::string mark = std::string("{") + name + "}";
      for (std::size_t at; (at = list.find(mark)) != std::string::npos;) list.replace(at, mark.size(), (dir / name).string());
    }
    return list;
  }

  TempDir dir;
};

struct Case {
  std::string name;
  std::string searchPath;
  std::string found;  // relative to the folder; empty: not found
  int error;          // when not found
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << " along " << c.searchPath; }

class LookupRuleTest : public LookupTest, public testing::WithParamInterface<Case> {};

TEST_P(LookupRuleTest, FindsTheFirstProgramOrTellsWhyNot) {
  const Case& c = GetParam();
  std::string file;
  int error = 0;
  const bool found = platform::findProgramAlong(c.name, folders(c.searchPath).c_str(), file, error);
  if (c.found.empty()) {
    EXPECT_FALSE(found) << file;
    EXPECT_EQ(file, "");
    EXPECT_EQ(error, c.error);
  } else {
    EXPECT_TRUE(found);
    EXPECT_EQ(file, (dir / c.found).string());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookupRuleTest,
    testing::Values(
        // The folders in their order.
        Case{"both", "{a}:{b}", "a/both", 0}, Case{"both", "{b}:{a}", "b/both", 0},
        // Empty entries are skipped, wherever they stand.
        Case{"both", "::{b}:", "b/both", 0}, Case{"both", "", "", ENOENT}, Case{"both", ":", "", ENOENT},
        // What does not count is passed over; alone, it says why.
        Case{"plain", "{a}:{b}", "b/plain", 0}, Case{"plain", "{a}", "", EACCES},
        Case{"folder", "{a}:{b}", "b/folder", 0}, Case{"folder", "{a}", "", EACCES},
        // A reason found beats a file missing elsewhere.
        Case{"plain", "{b}x:{a}", "", EACCES},
        // An entry that is a file, or missing, holds nothing.
        Case{"both", "{file}:{b}", "b/both", 0}, Case{"both", "{file}", "", ENOENT},
        Case{"missing", "{a}:{b}", "", ENOENT}, Case{"", "{a}", "", ENOENT}));

TEST_F(LookupTest, NameWithAFolderIsCheckedAlone) {
  std::string file;
  int error = 0;
  const std::string searchPath = folders("{a}:{b}");
  EXPECT_TRUE(platform::findProgramAlong((dir / "here/prog").string(), searchPath.c_str(), file, error));
  EXPECT_EQ(file, (dir / "here/prog").string());
  EXPECT_FALSE(platform::findProgramAlong((dir / "here/both").string(), searchPath.c_str(), file, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(platform::findProgramAlong((dir / "a/plain").string(), searchPath.c_str(), file, error));
  EXPECT_EQ(error, EACCES);
  EXPECT_FALSE(platform::findProgramAlong((dir / "a").string(), searchPath.c_str(), file, error));
  EXPECT_EQ(error, EACCES);
}

// The current folder is searched only where the list names it.
TEST_F(LookupTest, CurrentFolderOnlyByName) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir / "here");
  std::string file, dotFile;
  int error = 0;
  const bool byEmptyEntry = platform::findProgramAlong("prog", ":", file, error);
  const bool byDot = platform::findProgramAlong("prog", ".", dotFile, error);
  fs::current_path(previous);
  EXPECT_FALSE(byEmptyEntry);
  EXPECT_TRUE(byDot);
  EXPECT_EQ(dotFile, "./prog");
}

TEST(FindProgramTest, UnsetPathMeansTheUsualFolders) {
  std::string file;
  int error = 0;
  ASSERT_TRUE(platform::findProgramAlong("sh", nullptr, file, error));
  EXPECT_TRUE(file == "/usr/bin/sh" || file == "/bin/sh") << file;
}

TEST(FindProgramTest, LooksAlongTheCallersPath) {
  std::string file;
  int error = 0;
  EXPECT_TRUE(platform::findProgram("sh", file, error));
  EXPECT_EQ(access(file.c_str(), X_OK), 0) << file;
  EXPECT_FALSE(platform::findProgram("no-such-program-anywhere", file, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_TRUE(platform::findProgram(testsupport::helperPath("exits_at_once"), file, error));
  EXPECT_EQ(file, testsupport::helperPath("exits_at_once"));
}

}  // namespace
