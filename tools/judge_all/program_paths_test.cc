/*
 * Tests for anchorContestant, findAlongPath and toolPath. These read the process's current folder
 * and PATH, so the fixture gives each test a temporary folder as the current one, lets it set its
 * own PATH, and puts both back afterwards.
 */
#include "program_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e.h"
#include "placed_file.h"
#include "usage_error.h"

namespace judgeall {
namespace {

namespace fs = std::filesystem;

// Turns the outcome into one string, the UsageError's message or "accepted", so each row compares
// a single value.
std::string messageOf(const std::string& commandLine) {
  try {
    anchorContestant(commandLine);
  } catch (const UsageError& error) {
    return error.what();
  }
  return "accepted";
}

// Runs each test in a folder of its own with a PATH of its own, and puts
// back the current folder and PATH after it.
class ProgramPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "here");
    fs::current_path(dir / "here");
  }
  void TearDown() override {
    fs::current_path(oldFolder);
    if (oldPath) setenv("PATH", oldPath->c_str(), 1);
    else unsetenv("PATH");
  }
  void setPath(const std::string& path) { setenv("PATH", path.c_str(), 1); }

  testsupport::TempDir dir;
  fs::path here = dir / "here";
  // Set when the fixture is built, before SetUp changes folder, so TearDown can return there.
  const fs::path oldFolder = fs::current_path();
  // An unset PATH is kept as nullopt rather than as an empty string, so TearDown unsets it again
  // instead of leaving PATH empty.
  const std::optional<std::string> oldPath =
      std::getenv("PATH") ? std::optional<std::string>(std::getenv("PATH")) : std::nullopt;
};

TEST_F(ProgramPaths, ProgramWithAFolderIsTakenFromTheCurrentOne) {
  placeProgram(here / "bin" / "solution");
  // A relative path, one that goes through "..", and an absolute one all come out as the same
  // normalized absolute path.
  for (const std::string& commandLine : {std::string("bin/solution"), std::string("./bin/../bin/solution"),
                                         (here / "bin" / "solution").string()}) {
    EXPECT_EQ(anchorContestant(commandLine), std::vector<std::string>{(here / "bin" / "solution").string()})
        << commandLine;
  }
}

TEST_F(ProgramPaths, BareNameIsLookedUpAlongPath) {
  // The first runnable one wins; an empty entry and a file that cannot run
  // are passed over.
  placeFile(dir / "first" / "solve", "");
  placeProgram(dir / "second" / "solve");
  placeProgram(dir / "third" / "solve");
  // The leading "::" makes empty entries. first/solve exists but cannot run, so second/solve wins
  // over third/solve.
  setPath("::" + (dir / "first").string() + ":" + (dir / "second").string() + ":" + (dir / "third").string());
  EXPECT_EQ(anchorContestant("solve"), std::vector<std::string>{(dir / "second" / "solve").string()});
  EXPECT_EQ(findAlongPath("nothing-of-that-name"), std::nullopt);
}

TEST_F(ProgramPaths, ArgumentsThatNameFilesHereBecomeAbsolute) {
  placeProgram(here / "run");
  placeFile(here / "solution.py", "");
  fs::create_directories(here / "classes");
  placeFile(here / "-v", "");
  // solution.py and ./classes/../classes exist, so they become absolute and normalized. "-v" stays
  // as it is, even though such a file exists, because words starting with '-' are skipped.
  // missing.py does not exist, /etc is already absolute, and the empty and quoted words are kept
  // as words.
  EXPECT_EQ(anchorContestant("./run solution.py ./classes/../classes -v missing.py /etc \"\" \"with space\""),
            (std::vector<std::string>{(here / "run").string(), (here / "solution.py").string(),
                                      (here / "classes").string(), "-v", "missing.py", "/etc", "",
                                      "with space"}));
}

TEST_F(ProgramPaths, ProgramThatCannotStartIsRefusedWithTheReason) {
  placeFile(here / "plain", "");
  fs::create_directories(here / "folder");
  placeProgram(here / "local");
  // PATH names a folder that does not exist, so no bare name is found. "local" exists in the
  // current folder, so its message adds the ./local hint that "missing" lacks.
  setPath((dir / "nowhere").string());
  struct Case { std::string commandLine, message; };
  const Case cases[] = {
      {"", "the contestant's command line is empty"},
      {"   ", "the contestant's command line is empty"},
      {"./missing", "cannot run the contestant's program ./missing: there is no such file"},
      {"./folder", "cannot run the contestant's program ./folder: it is a folder"},
      {"./plain", "cannot run the contestant's program ./plain: it is not executable (chmod +x " +
                      (here / "./plain").string() + ")"},
      {"local", "cannot run the contestant's program local: no program of that name along PATH; "
                "for the one in the current folder write ./local"},
      {"missing", "cannot run the contestant's program missing: no program of that name along PATH"},
  };
  for (const Case& c : cases) EXPECT_EQ(messageOf(c.commandLine), c.message) << c.commandLine;
}

TEST_F(ProgramPaths, ToolsMustBeRunnableInTheirFolder) {
  placeProgram(here / "tools" / "runtimer");
  placeFile(here / "tools" / "relay", "");
  // The relative folder is taken from the current one. A file that exists but cannot run gets the
  // same message as one that is absent.
  EXPECT_EQ(toolPath("tools", "runtimer"), here / "tools" / "runtimer");
  for (const char* name : {"relay", "herdjudge"}) {
    try {
      toolPath("tools", name);
      ADD_FAILURE() << "found " << name;
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("no runnable ") + name + " in tools (see --tools)");
    }
  }
}

}  // namespace
}  // namespace judgeall
