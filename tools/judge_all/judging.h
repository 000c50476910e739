// Judging one herd: run the contestant (in its sandbox) against herdjudge
// through relay under runtimer in a fresh folder, and read the verdict, the
// number of questions and the time from the files that the run leaves.
// Every file is read with a bound on what is kept of it: a contestant
// without the sandbox could have written any of them.
#pragma once

#include <atomic>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "run_command.h"
#include "sandbox.h"
#include "sandbox_report.h"

namespace judgeall {

// Refused: the submission could not start at judge-all's start check, so
// none of its runs was judged.
enum class Verdict { Ok, Wrong, FormatFault, RunError, MemoryLimit, TimeLimit, JudgeError, Refused };

// "OK", "WRONG", "format fault", "Run error", "Memory limit", "Time limit",
// "judge error", "refused".
const char* verdictName(Verdict verdict);

// An amount of memory as judge-all shows it: whole MiB, rounded up, as
// --memory-limit counts them ("12 MB").
std::string megabytesText(long long kib);

struct HerdOutcome {
  std::string herd;         // the herd file's path as given
  int cows = -1;            // -1 for a herd that cannot be judged
  int attributes = -1;
  int optimum = -1;         // questions an optimal strategy needs in the worst case
  int questions = -1;       // question lines in the transcript; -1 without one
  Verdict verdict = Verdict::JudgeError;
  int score = 0;
  int timeMs = -1;          // -1 without a reported time
  long long peakKib = -1;   // the most memory the run held; -1 without a figure
  std::string detail;       // what went wrong, in a line
  // The first lines of the contestant's standard error, as shown text
  // (stderrStartLines); none when it wrote nothing there.
  std::vector<std::string> stderrLines;
  std::filesystem::path workDir;
};

// What judge-all needs of a transcript, read as a stream: a line of any
// length costs no more than the bounded start that is kept of it.
struct TranscriptSummary {
  int questions = 0;               // contestant lines that begin with "Q"
  int contestantLines = 0;
  std::string firstContestantLine;
  std::string lastGraderReply;     // the last "2: " entry's line; empty without one
  bool graderReplied = false;
  std::string strangeReply;        // the first grader line that is no reply of the dialogue
  int endedChild = 0;              // the child of the end entry ("1 terminated"), 0 without one
};

// Reads a transcript from `in` to its end.
TranscriptSummary summarizeTranscript(std::istream& in);

// What one judged run left behind, gathered for `classify`.
struct RunArtifacts {
  CommandOutcome runner;           // runtimer
  std::string runnerOutput;        // runtimer's standard output (relay's too)
  std::optional<std::string> result;  // result.txt, if it exists and is no larger than a verdict
  bool resultTooLarge = false;        // result.txt is larger than any verdict
  std::optional<TranscriptSummary> transcript;  // logfile.log, if it exists
  // judge-sandbox's report (sandbox.report), if the file exists.
  std::optional<sandboxreport::Report> sandbox;
  std::string stderrStart;  // the start of contestant.stderr
};

// What is shown of a contestant's standard error: its first 3 lines that
// are not empty, each as shown text and cut after 160 bytes ("..."), from
// the start of the file that the sandbox keeps.
std::vector<std::string> stderrStartLines(const std::string& stderrStart);

// The start of the contestant's standard error that a run's folder keeps
// (contestant.stderr), as much as stderrStartLines may show.
std::string readStderrStart(const std::filesystem::path& runDir);

// How the contestant's process ended by its own doing, when that was no
// clean exit: "killed by SIGSEGV (signal 11)", "exit status 3"; empty
// otherwise.
std::string abnormalEnd(const sandboxreport::Report& sandbox);

// Settles verdict, score, time, questions and detail from the artifacts. A
// failure on the judge's side is never put down to the contestant.
void classify(const RunArtifacts& artifacts, int timeLimitMs, HerdOutcome& outcome);

struct JudgeSetup {
  std::filesystem::path runtimer, relay, herdjudge;
  std::vector<std::string> contestant;  // program (an absolute path) and arguments
  int timeLimitMs = 10000;
  bool sandboxed = true;
  // The herd comes first on the contestant's standard input (from the
  // run's herd.stdin), and the contestant's folder holds no guess.in.
  bool herdOnStdin = false;
  SandboxLimits limits;
  std::filesystem::path runsRoot;       // the folder of all runs' folders
  std::vector<std::filesystem::path> exposedFolders;  // shown read-only in the sandbox (--expose)
  // Once set, a run under way is ended at once (its outcome then means
  // nothing); none when empty.
  const std::atomic<bool>* stop = nullptr;
};

// The file of a run's folder that holds the herd as the contestant reads it
// on its standard input, with --herd-on-stdin.
inline constexpr const char* kHerdOnStdinFile = "herd.stdin";

// Runs the contestant once on a herd in `workDir`, which must not exist
// yet; it is made and keeps the herd (guess.in, and herd.stdin with
// herdOnStdin), result.txt, logfile.log, runtimer's output and the
// sandbox's files. What the run left is read into `artifacts`; false, with
// the reason in `failure`, when the run could not be prepared (the judge's
// side). `slot` tells the runs that are under way at the same time apart
// (0 to jobs - 1).
bool runOnHerd(const JudgeSetup& setup, const std::filesystem::path& herdFile, const std::filesystem::path& workDir,
               int slot, RunArtifacts& artifacts, std::string& failure);

// Judges one herd, which herdcheck found fit to judge, by runOnHerd and
// classify. The herd's size and optimum are the caller's to fill in.
HerdOutcome judgeHerd(const JudgeSetup& setup, const std::filesystem::path& herdFile,
                      const std::filesystem::path& workDir, int slot);

// The first `limit` bytes of a file of the run (a contestant without the
// sandbox could have written any of them); none when it cannot be read.
std::optional<std::string> readStart(const std::filesystem::path& file, std::size_t limit);

}  // namespace judgeall
