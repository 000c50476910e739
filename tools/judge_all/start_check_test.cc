#include "start_check.h"

#include <gtest/gtest.h>

#include <sstream>

#include "e2e.h"
#include "placed_file.h"

namespace judgeall {
namespace {

namespace fs = std::filesystem;
using sandboxreport::ExecFailure;

// A check's run: runtimer reported a time, the transcript shows
// `contestantLines` lines of the contestant, and the sandbox's report ends
// with `ending` (its exit, killed or cannot-run record).
RunArtifacts checkRun(const std::string& ending, int contestantLines = 0) {
  RunArtifacts run;
  run.runner = {true, "", 0, false};
  run.runnerOutput = "21 milliseconds\n";
  std::string transcript;
  for (int line = 0; line < contestantLines; ++line) transcript += "1: Q 2 X\n2: 1\n";
  std::istringstream in(transcript + "1 terminated\n");
  run.transcript = summarizeTranscript(in);
  run.result = "";
  run.sandbox = sandboxreport::parse("started\n" + ending + "stderr-bytes 0\nend\n");
  return run;
}

JudgeSetup setupFor(const std::vector<std::string>& contestant, bool sandboxed = true) {
  JudgeSetup setup;
  setup.contestant = contestant;
  setup.sandboxed = sandboxed;
  return setup;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What the run shows of the start decides, whatever else went wrong: a
// limit, a failure of the judge's own or an end after a line refuses
// nothing.
TEST(StartCheck, RefusesOnlyAProgramThatCouldNotRunOrEndedBeforeItsFirstLine) {
  const testsupport::TempDir temp;
  const std::string program = (temp / "solution").string();
  placeFile(program, "\x7f" "ELF");
  RunArtifacts timedOut = checkRun("");
  timedOut.runnerOutput = "Time limit\n";
  RunArtifacts judgeFailed = checkRun("");
  judgeFailed.sandbox = sandboxreport::parse("started\nerror cannot make the contestant's pipe\n");
  RunArtifacts noRunner = checkRun("exit 1\n");
  noRunner.runner = {false, "no runtimer", -1, false};
  struct Case { const char* name; RunArtifacts run; const char* what; };
  const Case cases[] = {
      {"cannot run", checkRun(sandboxreport::cannotRunRecord(ExecFailure::kOther, "Text file busy") + "exit 127\n"),
       "its program cannot be run: Text file busy"},
      {"exit status", checkRun("exit 2\n"), "it ended before its first line to the grader: exit status 2"},
      {"signal", checkRun("killed SIGSEGV (signal 11)\n"), "before its first line to the grader: killed by SIGSEGV"},
      {"a clean end", checkRun("exit 0\n"), nullptr},
      {"an end after a line", checkRun("exit 1\n", 1), nullptr},
      {"memory", checkRun("memory-limit-kib 1024\nkilled SIGKILL (signal 9)\n"), nullptr},
      {"time", timedOut, nullptr},
      {"the sandbox's failure", judgeFailed, nullptr},
      {"runtimer's failure", noRunner, nullptr},
  };
  for (const Case& c : cases) {
    const auto refusal = refusalOf(setupFor({program}), c.run, "");
    ASSERT_EQ(refusal.has_value(), c.what != nullptr) << c.name;
    if (refusal) {
      EXPECT_TRUE(has(refusal->what, c.what)) << c.name << ": " << refusal->what;
    }
  }
}

TEST(StartCheck, HintFollowsWhatHappened) {
  const testsupport::TempDir temp;
  const auto script = [&](const std::string& name, const std::string& content) {
    placeFile(temp / name, content);
    return (temp / name).string();
  };
  const std::string crlf = script("crlf.sh", "#!/bin/sh\r\necho hi\r\n");
  const std::string noInterpreter = script("gone.py", "#!/nowhere/python3\nprint(1)\n");
  const std::string escaping = script("escape.py", "#!/nowhere/\x1b[2Jpy\n");
  const std::string plain = script("plain", "\x7f" "ELF");
  const std::string missing = sandboxreport::cannotRunRecord(ExecFailure::kMissing, "No such file or directory");
  const std::string format = sandboxreport::cannotRunRecord(ExecFailure::kFormat, "Exec format error");
  const std::string permission = sandboxreport::cannotRunRecord(ExecFailure::kPermission, "Permission denied");
  struct Case { std::vector<std::string> contestant; bool sandboxed; std::string ending, stderrStart, hint; };
  const Case cases[] = {
      {{crlf}, true, missing, "", "ends in a carriage return"},
      {{noInterpreter}, true, missing, "", "names /nowhere/python3, which does not exist"},
      {{escaping}, true, missing, "", "names /nowhere/\\x1b[2Jpy, which does not exist"},
      {{plain}, true, format, "", "an exec format error: a program of another system or architecture"},
      {{plain}, true, permission, "", "runs as a user of its own"},
      {{plain}, false, permission, "", "make it readable and executable (chmod a+rx)"},
      {{"/usr/bin/python3", "/srv/typo.py"}, true, "exit 2\n",
       "python3: can't open file '/srv/typo.py': [Errno 2] No such file or directory\n", "a file that it needs is missing"},
      {{"/usr/bin/python3", "/srv/a.py"}, true, "exit 1\n", "Traceback (most recent call last):\n",
       "run it by hand in a folder that holds a herd as guess.in"},
  };
  for (const Case& c : cases) {
    const auto refusal = refusalOf(setupFor(c.contestant, c.sandboxed), checkRun(c.ending), c.stderrStart);
    ASSERT_TRUE(refusal) << c.hint;
    EXPECT_TRUE(has(refusal->hint, c.hint)) << refusal->hint;
  }
}

// A path that the judge's machine has but the sandbox does not show, in a
// script's "#!" line or in what the program wrote before it ended (a
// shim's complaint), is named with --expose; a program outside the system
// folders that misses a file is shown alone, which the hint says, while a
// crash is only a crash. Where the sandbox hides no file, neither hint
// comes.
TEST(StartCheck, HintNamesWhatTheSandboxHides) {
  const fs::path hidden = fs::canonical("/proc/self/exe");
  const std::vector<std::string> system = {"/usr/bin/python3", "/srv/a.py"};
  SandboxedRun run;
  run.contestant = system;
  if (sandboxShows(run, hidden)) GTEST_SKIP() << hidden << " is shown in the sandbox here";
  const std::string complaint = "/srv/shims/python3: line 21: " + hidden.string() + ": No such file or directory\n";
  EXPECT_TRUE(has(refusalOf(setupFor(system), checkRun("exit 127\n"), complaint)->hint,
                  hidden.string() + " lies under a home folder or another place that the sandbox hides: "
                                    "name an interpreter of the system folders, or show its folder with --expose DIR"));
  JudgeSetup exposed = setupFor(system);
  exposed.exposedFolders = {hidden.parent_path()};
  EXPECT_FALSE(has(refusalOf(exposed, checkRun("exit 127\n"), complaint)->hint, "lies under a home folder"));
  EXPECT_FALSE(has(refusalOf(setupFor(system, false), checkRun("exit 127\n"), complaint)->hint, "--expose"));

  const testsupport::TempDir temp;
  placeFile(temp / "hidden-interpreter", "#!" + hidden.string() + "\n");
  const std::string missing = sandboxreport::cannotRunRecord(ExecFailure::kMissing, "No such file or directory");
  EXPECT_TRUE(has(refusalOf(setupFor({(temp / "hidden-interpreter").string()}), checkRun(missing), "")->hint,
                  hidden.string() + " lies under a home folder"));
  const std::string noLibrary = "java: error while loading shared libraries: libjli.so: cannot open shared object file\n";
  EXPECT_TRUE(has(refusalOf(setupFor({hidden.string()}), checkRun("exit 127\n"), noLibrary)->hint,
                  "lies outside the system folders and is shown alone"));
  EXPECT_TRUE(has(refusalOf(setupFor({hidden.string()}), checkRun("killed SIGSEGV (signal 11)\n"), "")->hint,
                  "run it by hand"));
}

// The refusal as the standings show it, and as the terminal does: the
// contestant's bytes escaped, its standard error cut to its first lines.
TEST(StartCheck, RefusalInOneLineAndInLines) {
  const std::string stderrStart = "first\x1b[2J\r\n\nsecond\n" + std::string(500, 'x') + "\nfourth\n";
  const auto refusal = refusalOf(setupFor({"/usr/bin/python3"}), checkRun("exit 1\n"), stderrStart);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->stderrLines, (std::vector<std::string>{"first\\x1b[2J", "second", std::string(160, 'x') + "..."}));
  EXPECT_EQ(refusal->oneLine(), refusal->what + "; its standard error began: first\\x1b[2J | second | " +
                                    std::string(160, 'x') + "...; try: " + refusal->hint);
  EXPECT_EQ(refusal->lines(), refusal->what + "\n  its standard error began:\n    first\\x1b[2J\n    second\n    " +
                                  std::string(160, 'x') + "...\n  try: " + refusal->hint + "\n");
}

}  // namespace
}  // namespace judgeall
