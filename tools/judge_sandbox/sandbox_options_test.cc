/*
 * Checks that parseOptions reads back what optionArguments writes. It also checks that
 * parseOptions refuses malformed lines with a std::invalid_argument whose message gives the
 * reason.
 */
#include "sandbox_options.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace judgesandbox {
namespace {

TEST(SandboxOptions, ReadBackWhatTheyWrite) {
  Options options;
  options.reportFile = "sandbox.report", options.stderrFile = "contestant.stderr", options.herdFile = "guess.in";
  // A memoryMb of 0 differs from the default, so it is written out and read back.
  options.stdinPrefixFile = "prefix", options.memoryMb = 0, options.processes = 8, options.user = 1900000003;
  options.exposed = {"/opt/jdk", "/srv/venv"}, options.hidden = {"/srv/runs"};
  options.isolated = false;
  // A "--" and an empty argument inside the program show that nothing after the first "--" is read
  // as an option.
  options.program = {"/usr/bin/java", "--", "-cp", ""};
  const Options back = parseOptions(optionArguments(options));
  EXPECT_EQ(optionArguments(back), optionArguments(options));
  EXPECT_EQ(back.memoryMb, 0);
  EXPECT_EQ(back.fileMb, 64) << "a default stays a default";
  EXPECT_EQ(back.program, options.program) << "everything after the first -- is the program's";
  EXPECT_FALSE(back.isolated);
}

TEST(SandboxOptions, RefuseALineOfNoValidForm) {
  struct Case { std::vector<std::string> arguments; const char* reason; };
  const std::vector<std::string> files = {"--report", "r", "--stderr", "e"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = files;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Each reason need only appear within the message. "--memory" alone at the end fails for its
  // missing value before its name is checked.
  const Case cases[] = {
      {with({"--"}), "no program after \"--\""},
      {with({}), "no program after \"--\""},
      {with({"--", ""}), "no program after \"--\""},
      {{"--report", "r", "--", "p"}, "--report and --stderr are needed"},
      {with({"--memory-mb", "-1", "--", "p"}), "--memory-mb wants a whole number of at least 0, not \"-1\""},
      {with({"--processes", "0", "--", "p"}), "at least 1"},
      {with({"--open-files", "12x", "--", "p"}), "not \"12x\""},
      {with({"--user", "99999999999999999999", "--", "p"}), "--user wants a whole number"},
      {with({"--memory"}), "--memory wants a value"},
      {with({"--memory", "1", "--", "p"}), "unknown option --memory"},
  };
  for (const Case& c : cases) {
    try {
      parseOptions(c.arguments);
      // Reached only where parseOptions did not throw.
      ADD_FAILURE() << c.reason;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace judgesandbox
