/*
 * Tests for parseArguments and whyNotSubmissionName. Each test hands a list of words to the
 * parser, then checks the Options it fills, or the exact UsageError message for a bad line. The
 * cases cover both forms: the one-submission form (a contestant, then herds) and the contest form
 * (sources, then herds). They also show that options may sit anywhere among the free words, how
 * --help cuts the reading short, and where the ranges of --jobs, --time-limit and --memory-limit
 * end.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace judgeall {
namespace {

using Arguments = std::vector<std::string>;

TEST(Options, DefaultsWithOnlyContestantAndHerd) {
  // With no options, the first free word is the contestant and the rest are herds. The expected
  // 1024 is the SandboxLimits default that Options copies, so changing that default changes this
  // test.
  const Options options = parseArguments({"./solution", "herds"});
  EXPECT_FALSE(options.help);
  EXPECT_EQ(options.contestant, "./solution");
  EXPECT_EQ(options.herdArguments, Arguments{"herds"});
  EXPECT_EQ(options.timeLimitMs, 10000);
  EXPECT_EQ(options.jobs, 1);
  EXPECT_EQ(options.memoryLimitMb, 1024);
  EXPECT_TRUE(options.sandboxed);
  EXPECT_FALSE(options.herdOnStdin);
  EXPECT_FALSE(options.keep || options.report || options.tools);
  EXPECT_TRUE(parseArguments({"./solution", "--herd-on-stdin", "herds"}).herdOnStdin);
}

TEST(Options, EveryOptionAnywhereOnTheLine) {
  // "python3 sol.py" is the first free word, so it becomes the contestant as one whole word, not
  // split here; "a.in" and "more" become herds in the order given. A memory limit of 0 is
  // accepted.
  const Options options = parseArguments({"--time-limit", "2000", "python3 sol.py", "--jobs", "4", "a.in",
                                          "--keep", "kept", "--report", "r.json", "--tools", "bin",
                                          "--memory-limit", "0", "--no-sandbox", "more"});
  EXPECT_EQ(options.contestant, "python3 sol.py");
  EXPECT_EQ(options.herdArguments, (Arguments{"a.in", "more"}));
  EXPECT_EQ(options.timeLimitMs, 2000);
  EXPECT_EQ(options.jobs, 4);
  EXPECT_EQ(options.memoryLimitMb, 0);
  EXPECT_FALSE(options.sandboxed);
  EXPECT_EQ(options.keep, "kept");
  EXPECT_EQ(options.report, "r.json");
  EXPECT_EQ(options.tools, "bin");
}

TEST(Options, NumbersAtTheirBounds) {
  struct Case { Arguments arguments; int timeLimitMs, jobs, memoryLimitMb; };
  // Each row sits exactly at one end of every range: 1 and 3600000 ms, 1 and 64 jobs, 16 and 65536
  // MB. The values just outside are refused in BadCommandLinesSayWhatIsWrong.
  const Case cases[] = {
      {{"--time-limit", "1", "--jobs", "1", "--memory-limit", "16"}, 1, 1, 16},
      {{"--time-limit", "3600000", "--jobs", "64", "--memory-limit", "65536"}, 3600000, 64, 65536},
  };
  for (const Case& c : cases) {
    Arguments arguments = c.arguments;
    // "c" and "h" complete the line as a contestant and a herd, so only the numbers decide the
    // outcome.
    arguments.insert(arguments.end(), {"c", "h"});
    const Options options = parseArguments(arguments);
    EXPECT_EQ(options.timeLimitMs, c.timeLimitMs);
    EXPECT_EQ(options.jobs, c.jobs);
    EXPECT_EQ(options.memoryLimitMb, c.memoryLimitMb);
  }
}

// An option's value is the next argument as it stands, even one that
// looks like an option.
TEST(Options, ValueIsTheNextArgumentWhateverItIs) {
  // --keep takes "--report" as its folder, so --report is never read as an option and stays unset.
  const Options options = parseArguments({"--keep", "--report", "c", "h"});
  EXPECT_EQ(options.keep, "--report");
  EXPECT_FALSE(options.report);
}

// In the contest form every word that is no option is a herd.
TEST(Options, ContestFormKeepsItsSourcesInOrder) {
  // Three sources, kept in command-line order: a named command, a folder, then another named
  // command. The name ends at the first '=', so "bob=python3 b.py=x" keeps "=x" in its command.
  // With sources given, no contestant is taken, so every free word is a herd.
  const Options options = parseArguments({"--submission", "alice=./alice --fast", "herds", "--submissions", "subs",
                                          "--submission", "bob=python3 b.py=x", "more.in", "--html", "pages"});
  EXPECT_TRUE(options.contest());
  EXPECT_EQ(options.contestant, "");
  ASSERT_EQ(options.submissionSources.size(), 3u);
  EXPECT_EQ(options.submissionSources[0].name, "alice");
  EXPECT_EQ(options.submissionSources[0].command, "./alice --fast");
  EXPECT_EQ(options.submissionSources[1].folder, "subs");
  EXPECT_EQ(options.submissionSources[2].name, "bob");
  EXPECT_EQ(options.submissionSources[2].command, "python3 b.py=x");
  EXPECT_EQ(options.herdArguments, (Arguments{"herds", "more.in"}));
  EXPECT_EQ(options.html, "pages");
  EXPECT_FALSE(options.resume);
}

TEST(Options, RejudgeImpliesResume) {
  // The first "h" is the value of --rejudge and the second, after "c", is the herd. --rejudge
  // collects its values across repeats and sets resume. --keep is given because both --rejudge and
  // --resume refuse to run without it.
  const Options rejudging = parseArguments({"--keep", "k", "--rejudge", "h", "c", "h", "--rejudge", "g"});
  EXPECT_TRUE(rejudging.resume);
  EXPECT_EQ(rejudging.rejudge, (Arguments{"h", "g"}));
  EXPECT_TRUE(parseArguments({"--keep", "k", "--resume", "c", "h"}).resume);
}

TEST(Options, SubmissionNames) {
  struct Case { std::string name; std::string why; };
  // The rows sit at the bounds: 64 characters pass and 65 fail, and a dot is refused only in first
  // place. The last row holds bytes outside ASCII, which count as other characters.
  const Case cases[] = {
      {"alice", ""},
      {"team-7_v2.1+fix", ""},
      {std::string(64, 'a'), ""},
      {"", "it is empty"},
      {std::string(65, 'a'), "it is longer than 64 characters"},
      {".hidden", "it starts with a dot"},
      {"a b", "it holds a character other than letters, digits and . _ + -"},
      {"a/b", "it holds a character other than letters, digits and . _ + -"},
      {"K\xc3\xbche", "it holds a character other than letters, digits and . _ + -"},
  };
  for (const Case& c : cases) EXPECT_EQ(whyNotSubmissionName(c.name), c.why) << c.name;
}

TEST(Options, HelpStopsTheReadingWhereItStands) {
  struct Case { Arguments arguments; bool help; };
  // --help ends the reading wherever it stands, so a bad --jobs after it is never checked. As the
  // value of --keep it is only a folder name, and the line is read in full.
  const Case cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"c", "h", "--help"}, true},
      {{"--help", "--jobs", "0"}, true},  // what follows is not read
      {{"--keep", "--help", "c", "h"}, false},  // a value, not a request
  };
  for (const Case& c : cases) EXPECT_EQ(parseArguments(c.arguments).help, c.help) << c.arguments[0];
  // Here the bad --jobs comes first and is refused before --help is reached, so the error wins.
  EXPECT_THROW(parseArguments({"--jobs", "0", "--help"}), UsageError);
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
  struct Case { Arguments arguments; const char* message; };
  // Messages are compared exactly, so rewording one in the parser breaks its row. "+4" and "" are
  // refused, so only plain digits pass. An unknown option as the last word is reported as wanting
  // a value rather than as unknown. 15 MB lies inside 0 to 65536 but under the 16 MB floor, and
  // has its own message.
  const Case cases[] = {
      {{}, "a contestant command line and at least one herd are needed"},
      {{"./solution"}, "a contestant command line and at least one herd are needed"},
      {{"--no-sandbox", "./solution"}, "a contestant command line and at least one herd are needed"},
      {{"--herd-on-stdin", "--no-sandbox", "./solution", "h"},
       "--herd-on-stdin needs the sandbox: with --no-sandbox the contestant runs in the grader's folder, which holds "
       "guess.in"},
      {{"--jobs", "0", "c", "h"}, "--jobs wants a number from 1 to 64, not \"0\""},
      {{"--jobs", "65", "c", "h"}, "--jobs wants a number from 1 to 64, not \"65\""},
      {{"--jobs", "4x", "c", "h"}, "--jobs wants a number from 1 to 64, not \"4x\""},
      {{"--jobs", "+4", "c", "h"}, "--jobs wants a number from 1 to 64, not \"+4\""},
      {{"--jobs", "", "c", "h"}, "--jobs wants a number from 1 to 64, not \"\""},
      {{"--time-limit", "0", "c", "h"}, "--time-limit wants a number from 1 to 3600000, not \"0\""},
      {{"--time-limit", "99999999999", "c", "h"},
       "--time-limit wants a number from 1 to 3600000, not \"99999999999\""},
      {{"--memory-limit", "-1", "c", "h"}, "--memory-limit wants a number from 0 to 65536, not \"-1\""},
      {{"--memory-limit", "65537", "c", "h"}, "--memory-limit wants a number from 0 to 65536, not \"65537\""},
      {{"--memory-limit", "15", "c", "h"}, "--memory-limit wants 0 (no limit) or 16 to 65536 MB, not \"15\""},
      {{"c", "h", "--jobs"}, "--jobs wants a value"},
      {{"c", "h", "--nonsense"}, "--nonsense wants a value"},
      {{"--nonsense", "1", "c", "h"}, "unknown option \"--nonsense\""},
      {{"--submission", "alice", "h"}, "--submission wants NAME=COMMAND, not \"alice\""},
      {{"--submission", "=./a", "h"}, "--submission: the name \"\" cannot name a submission: it is empty"},
      {{"--submission", "a b=./a", "h"},
       "--submission: the name \"a b\" cannot name a submission: it holds a character other than letters, digits "
       "and . _ + -"},
      {{"--submission", "alice=", "h"}, "--submission alice= has no command line"},
      {{"--submission", "alice=./a"}, "at least one herd is needed"},
      {{"--resume", "c", "h"}, "--resume wants the --keep folder of the runs"},
      {{"--rejudge", "h", "c", "h"}, "--rejudge wants the --keep folder of the runs"},
  };
  for (const Case& c : cases) {
    try {
      parseArguments(c.arguments);
      // Reached only when the parser accepted the line; the message names the row.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace judgeall
