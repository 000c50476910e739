// A contest: every submission judged on every herd, with the outcomes kept
// in a grid. The one-submission form is a contest of one submission.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "herds.h"
#include "judging.h"
#include "pool.h"
#include "start_check.h"
#include "work_folder.h"

namespace judgeall {

struct SubmissionRuns {
  std::string name;     // in the one-submission form, the command line
  std::string command;
  std::vector<std::optional<HerdOutcome>> runs;  // one per herd; empty: not judged
  // Why the start check refused it, in a line; empty when it was not. A
  // refused submission's runs are none of them judged and score 0.
  std::string refusal = {};
  int total() const;
};

struct ContestResults {
  int timeLimitMs = 0;
  std::vector<ContestHerd> herds;
  std::vector<SubmissionRuns> submissions;
  bool interrupted = false;

  // 10 points per herd that can be judged: a herd that cannot is left out.
  int maxScore() const;
  // Herds that cannot be judged, and runs with a judge error on the others.
  int badHerds() const;
  int judgeErrors() const;
  // Runs on the herds that can be judged: all of them, and those judged.
  std::size_t runsPlanned() const;
  std::size_t runsJudged() const;
};

// The contest's submissions and herds, with no run judged yet.
ContestResults emptyResults(std::vector<SubmissionRuns> submissions, std::vector<ContestHerd> herds, int timeLimitMs);

struct ContestJudging {
  JudgeSetup setup;  // all but the contestant
  std::vector<std::vector<std::string>> contestants;  // each submission's words, anchored
  bool folderPerSubmission = false;  // runs' folders as NAME/NNN-HERD, not NNN-HERD
  int jobs = 1;
  int memoryLimitMb = 0;
  bool resume = false;                         // take the runs recorded whole in a kept folder
  std::vector<std::filesystem::path> rejudge;  // herds whose recorded runs are judged again
};

// Runs the start check (start_check.h) of every submission, `jobs` at a
// time, each in a folder "start-check" of its own in `work` (in the
// submission's folder in a contest), which stays only for a refused
// submission in a kept folder. Sets each refused submission's refusal and
// returns the refusals, one per submission. Once `stop` is set, no check
// starts and none under way refuses.
std::vector<std::optional<StartRefusal>> checkStarts(const ContestJudging& judging, const WorkFolder& work,
                                                     const StopFlag& stop, ContestResults& results);

// Judges every run of `results` on a herd that can be judged, in the order
// of judgingOrder, each in a fresh folder of `work`, and records each
// outcome there when the folder is kept. With `resume`, a run recorded
// whole is taken as it is, and the folder of one that is not is emptied
// first. Once `stop` is set, no run starts, the runs under way are ended,
// their folders removed, and results.interrupted is set. A run on a herd
// that cannot be judged gets a judge error without running, and a run of a
// refused submission its refusal.
void judgeContest(const ContestJudging& judging, const WorkFolder& work, const StopFlag& stop,
                  ContestResults& results);

}  // namespace judgeall
