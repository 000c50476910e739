/*
 * Tests collectSubmissions on programs and plain files placed in a temporary folder. One test
 * covers the order and notes a folder yields; the other covers each UsageError message word for
 * word.
 */
#include "submissions.h"

#include <gtest/gtest.h>

#include "e2e.h"
#include "placed_file.h"

namespace judgeall {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesOf(const std::vector<SubmissionEntry>& entries) {
  std::vector<std::string> names;
  for (const SubmissionEntry& entry : entries) names.push_back(entry.name);
  return names;
}

// A folder gives its executable files in name order, between the named
// submissions around it; what it leaves out is said, hidden files and
// subfolders aside.
TEST(Submissions, FolderGivesItsProgramsInNameOrder) {
  testsupport::TempDir dir;
  // The names are placed out of order, so the expected "alice, bob.py, zed" proves the sort.
  for (const char* name : {"zed", "bob.py", "alice"}) placeProgram(dir / "subs" / name);
  placeProgram(dir / "subs" / ".hidden");
  placeFile(dir / "subs" / "notes.txt", "");
  placeProgram(dir / "subs" / "inner" / "carol");
  std::vector<std::string> notes;
  // A folder source has an empty name and command; the named sources around it keep their places
  // in the result.
  const auto entries = collectSubmissions({{"first", "./first", {}}, {"", "", dir / "subs"}, {"last", "./last", {}}}, notes);
  EXPECT_EQ(namesOf(entries), (std::vector<std::string>{"first", "alice", "bob.py", "zed", "last"}));
  // The expected command is the bare path, so a temporary path with no spaces must come out of
  // quoting unchanged.
  EXPECT_EQ(entries[1].command, (dir / "subs" / "alice").string());
  ASSERT_EQ(notes.size(), 1u);
  // notes.txt is the only note: .hidden and the inner folder are skipped without one.
  EXPECT_EQ(notes[0], (dir / "subs" / "notes.txt").string() + " is left out: it is not executable (chmod +x to judge it)");
}

TEST(Submissions, WhatCannotMakeAContestIsRefused) {
  testsupport::TempDir dir;
  placeProgram(dir / "spaced" / "my solution");
  // "Alice" from this folder clashes with the named "alice" in the case below once both are
  // folded.
  placeProgram(dir / "twice" / "Alice");
  placeFile(dir / "none" / "readme", "");
  struct Case { std::vector<SubmissionSource> sources; std::string message; };
  const Case cases[] = {
      {{{"", "", dir / "missing"}}, "--submissions " + (dir / "missing").string() + ": no such folder"},
      {{{"", "", dir / "none"}}, "--submissions " + (dir / "none").string() + ": no executable file in it"},
      {{{"", "", dir / "spaced"}},
       "--submissions: " + (dir / "spaced" / "my solution").string() +
           " cannot name a submission: it holds a character other than letters, digits and . _ + -; rename the file"},
      {{{"", "", dir / "twice"}, {"alice", "./a", {}}},
       "two submissions are named alike: Alice and alice (names must differ in more than case)"},
      {{{"bob", "./a", {}}, {"bob", "./b", {}}}, "two submissions are named alike: bob and bob (names must differ in more than case)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notes;
    try {
      collectSubmissions(c.sources, notes);
      // Reaching this line means no UsageError was thrown, which is itself a failure.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace judgeall
