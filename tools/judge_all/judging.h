// Judging one herd: run the contestant against herdjudge through relay
// under runtimer in a fresh folder, and read the verdict, the number of
// questions and the time from the files that the run leaves.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_command.h"

namespace judgeall {

enum class Verdict { Ok, Wrong, FormatFault, TimeLimit, JudgeError };

// "OK", "WRONG", "format fault", "Time limit", "judge error".
const char* verdictName(Verdict verdict);

struct HerdOutcome {
  std::string herd;         // the herd file's name
  int cows = -1;            // -1 where the herd file does not say
  int attributes = -1;
  int questions = -1;       // question lines in the transcript; -1 without one
  Verdict verdict = Verdict::JudgeError;
  int score = 0;
  int timeMs = -1;          // -1 without a reported time
  std::string detail;       // what went wrong, in a line
  std::filesystem::path workDir;
};

// What one judged run left behind, gathered for `classify`.
struct RunArtifacts {
  CommandOutcome graderCheck;      // herdjudge alone on the herd, empty input
  std::string graderCheckErrors;   // its standard error
  CommandOutcome runner;           // runtimer
  std::string runnerOutput;        // runtimer's standard output (relay's too)
  std::optional<std::string> result;      // result.txt, if it exists
  std::optional<std::string> transcript;  // logfile.log, if it exists
};

// Settles verdict, score, time, questions and detail from the artifacts. A
// failure on the judge's side is never put down to the contestant.
void classify(const RunArtifacts& artifacts, int timeLimitMs, HerdOutcome& outcome);

// Lines of the contestant in the transcript that begin with "Q".
int countQuestions(const std::string& transcript);

// The counts on the first line of a herd file, if they are numbers.
std::optional<std::pair<int, int>> readHerdSize(const std::string& herdText);

struct JudgeSetup {
  std::filesystem::path runtimer, relay, herdjudge;
  std::string contestant;  // command line, its program path made absolute
  int timeLimitMs = 10000;
};

// Judges one herd in `workDir`, which must not exist yet; it is made and
// keeps the herd (guess.in), result.txt, logfile.log and runtimer's output.
HerdOutcome judgeHerd(const JudgeSetup& setup, const std::filesystem::path& herdFile,
                      const std::filesystem::path& workDir);

}  // namespace judgeall
