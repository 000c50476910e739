// judge-all's start check: before any herd is judged, each submission runs
// once, in its sandbox and under the run's limits, on a herd of two cows of
// its own. A submission that cannot start there is refused with the reason
// and what to try, instead of losing every herd to the same fault.
//
// It cannot start when its program cannot be run (the sandbox's report
// says so), or when it ends before its first line to the grader with a
// non-zero status or a signal. A program that sends a line and then fails,
// runs out of time or goes over its memory is not refused: its herds get
// their verdicts. Nor is one whose check met a failure of the judge's own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "judging.h"

namespace judgeall {

// The herd of the check: two cows that differ in one attribute.
inline constexpr const char* kStartCheckHerd = "2 2\nX X\nX Y\n";

// The check waits this long at most (less under a shorter time limit): a
// program still running by then refuses nothing, and a longer wait would
// cost a submission that waits for something never sent its time limit
// once more.
inline constexpr int kStartCheckMaxMs = 3000;

struct StartRefusal {
  std::string what;                      // "it ended before its first line, with exit status 2"
  std::vector<std::string> stderrLines;  // its standard error's first lines, as shown text
  std::string hint;                      // what to try; empty without one

  // All of it in one line, for the standings and the reports.
  std::string oneLine() const;
  // A line each, for the terminal, every line after the first indented.
  std::string lines() const;
};

// The refusal that a check's run calls for, or none. `stderrStart` is the
// start of the contestant's standard error; the hints look at the judge's
// files to tell a missing file from a hidden one.
std::optional<StartRefusal> refusalOf(const JudgeSetup& setup, const RunArtifacts& artifacts,
                                      const std::string& stderrStart);

// Runs the check of `setup.contestant` on `herdFile` (kStartCheckHerd) in
// the fresh folder `folder`, which stays only when `keep` is set and the
// submission is refused. The run's limits are those of `setup`, its time
// at most kStartCheckMaxMs.
std::optional<StartRefusal> checkStart(const JudgeSetup& setup, const std::filesystem::path& herdFile,
                                       const std::filesystem::path& folder, int slot, bool keep);

}  // namespace judgeall
