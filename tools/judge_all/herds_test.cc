/*
 * Tests collectHerds on files placed in a fresh temporary folder. It checks which files a folder
 * gives and in what order, and that arguments keep their order. It checks that a herd is named
 * after its folder as written. It also checks the exact UsageError message for a path that holds
 * no herd.
 */
#include "herds.h"

#include <gtest/gtest.h>

#include "e2e.h"
#include "placed_file.h"
#include "usage_error.h"

namespace judgeall {
namespace {

namespace fs = std::filesystem;

class Herds : public ::testing::Test {
 protected:
  // Names are made relative to the temporary folder and written with '/', so the expected lists
  // read the same on every system.
  std::vector<std::string> namesOf(const std::vector<fs::path>& herds) {
    std::vector<std::string> names;
    for (const fs::path& herd : herds) names.push_back(herd.lexically_relative(dir.path()).generic_string());
    return names;
  }

  testsupport::TempDir dir;
};

TEST_F(Herds, FolderGivesItsHerdFilesInNameOrder) {
  // Name order is by character, so 10.in comes before 9.in. notes.txt and a.in.bak are left out
  // for their suffix, folder.in for being no file, and deeper/c.in because subfolders are not
  // searched.
  for (const char* name : {"b.in", "9.in", "10.in", "a.in", "notes.txt", "a.in.bak"}) placeFile(dir / "set" / name, "");
  fs::create_directories(dir / "set" / "folder.in");
  placeFile(dir / "set" / "deeper" / "c.in", "");
  EXPECT_EQ(namesOf(collectHerds({(dir / "set").string()})),
            (std::vector<std::string>{"set/10.in", "set/9.in", "set/a.in", "set/b.in"}));
}

TEST_F(Herds, ArgumentsKeepTheirOrderAndFilesNeedNoSuffix) {
  placeFile(dir / "set" / "b.in", "");
  placeFile(dir / "set" / "a.in", "");
  placeFile(dir / "z.in", "");
  placeFile(dir / "herd.txt", "");
  const auto herds = collectHerds({(dir / "z.in").string(), (dir / "set").string(), (dir / "herd.txt").string()});
  EXPECT_EQ(namesOf(herds), (std::vector<std::string>{"z.in", "set/a.in", "set/b.in", "herd.txt"}));
}

// A herd is named by the folder exactly as given, joined by '/' on every
// system (the reports and the kept folders' records name it so).
TEST_F(Herds, NamesFollowTheFolderAsWritten) {
  placeFile(dir / "set" / "a.in", "");
  const std::string folder = (dir / "set").string();
  // No separator is doubled: folder and folder + "/" give the same name. The ./ is kept as written
  // rather than made plain.
  EXPECT_EQ(collectHerds({folder}).at(0).string(), folder + "/a.in");
  EXPECT_EQ(collectHerds({folder + "/"}).at(0).string(), folder + "/a.in");
  EXPECT_EQ(collectHerds({folder + "/./"}).at(0).string(), folder + "/./a.in");
}

TEST_F(Herds, RefusesWhatHoldsNoHerd) {
  placeFile(dir / "fine.in", "");
  placeFile(dir / "others" / "notes.txt", "");
  fs::create_directories(dir / "empty");
  struct Case { fs::path path; std::string message; };
  const Case cases[] = {
      {dir / "missing.in", "no herd file or folder " + (dir / "missing.in").string()},
      {dir / "others", "no *.in herd files in " + (dir / "others").string()},
      {dir / "empty", "no *.in herd files in " + (dir / "empty").string()},
  };
  for (const Case& c : cases) {
    try {
      // fine.in comes first, so each case shows that a good argument before it does not save a bad
      // one; the whole message, path included, is compared.
      collectHerds({(dir / "fine.in").string(), c.path.string()});
      ADD_FAILURE() << "accepted " << c.path;
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace judgeall
