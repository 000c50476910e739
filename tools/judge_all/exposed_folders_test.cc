/*
 * Tests exposableFolder against one guarded list. A table of paths must each be refused for a
 * stated reason, and folders beside the guarded ones must pass. A relative or dotted path must
 * come back absolute and plain. refusal turns a UsageError into its text, so a path that is
 * accepted gives the empty string.
 */
#include "exposed_folders.h"

#include <gtest/gtest.h>

#include "e2e.h"
#include "placed_file.h"
#include "usage_error.h"

namespace judgeall {
namespace {

namespace fs = std::filesystem;

std::string refusal(const std::string& dir, const std::vector<GuardedFolder>& guarded) {
  try {
    exposableFolder(dir, guarded);
  } catch (const UsageError& error) {
    return error.what();
  }
  return "";
}

TEST(ExposedFolders, RefusesWhatIsNoFolderOrWouldShowTheJudgesFiles) {
  const testsupport::TempDir temp;
  const fs::path root = temp.path();
  fs::create_directories(root / "venv/bin");
  fs::create_directories(root / "runs/alice");
  fs::create_directories(root / "tools");
  fs::create_directories(root / "scratch");
  placeFile(root / "file", "x");
  // The link-to-runs case is refused only because links are resolved before the comparison; the
  // path itself names no guarded folder.
  fs::create_directory_symlink(root / "runs", root / "link-to-runs");
  // judge-all-1 need not exist, and its refuseWithin is false: scratch, which holds it, is
  // refused, while scratch/venv beside it passes.
  const std::vector<GuardedFolder> guarded = {{root / "runs", "the --keep folder"},
                                              {root / "tools", "the grader's tools"},
                                              {root / "scratch/judge-all-1", "judge-all's runs", false}};
  struct Case { fs::path dir; std::string reason; };
  // tools/.. is root itself once the dots are dropped, and root holds runs, the first guarded
  // folder, so the --keep folder is the reason named for it.
  const Case cases[] = {
      {root / "missing", "there is no such folder"},
      {root / "file", "it is no folder"},
      {"/", "it is the root folder"},
      {root / "tools/..", "it holds the --keep folder"},
      {root / "runs/alice", "it lies within the --keep folder"},
      {root / "link-to-runs", "it holds the --keep folder"},
      {root / "tools", "it holds the grader's tools"},
      {root / "scratch", "it holds judge-all's runs"},
  };
  // Each reason is looked for as a part of the message, so the message may say more around it.
  for (const Case& c : cases) EXPECT_NE(refusal(c.dir.string(), guarded).find(c.reason), std::string::npos) << c.dir;
  // A folder beside them, or within the temporary folder of the runs.
  EXPECT_EQ(refusal((root / "venv").string(), guarded), "");
  fs::create_directories(root / "scratch/venv");
  EXPECT_EQ(refusal((root / "scratch/venv").string(), guarded), "");
}

TEST(ExposedFolders, ShownAtItsOwnPathMadeAbsolute) {
  const testsupport::TempDir temp;
  fs::create_directories(temp.path() / "jdk/bin");
  const fs::path old = fs::current_path();
  fs::current_path(temp.path());
  // The current folder is temp, so the relative path is made absolute against it; both the
  // trailing separator and the .. after bin are gone in the result.
  EXPECT_EQ(exposableFolder("jdk/bin/../", {}), temp.path() / "jdk");
  EXPECT_EQ(exposableFolder((temp.path() / "jdk/").string(), {}), temp.path() / "jdk");
  fs::current_path(old);
}

}  // namespace
}  // namespace judgeall
