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
#include "work_folder.h"

namespace judgeall {

struct SubmissionRuns {
  std::string name;     // in the one-submission form, the command line
  std::string command;
  std::vector<std::optional<HerdOutcome>> runs;  // one per herd; empty: not judged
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

// Judges every run of `results` on a herd that can be judged, in the order
// of judgingOrder, each in a fresh folder of `work`, and records each
// outcome there when the folder is kept. With `resume`, a run recorded
// whole is taken as it is, and the folder of one that is not is emptied
// first. Once `stop` is set, no run starts, the runs under way are ended,
// their folders removed, and results.interrupted is set. A run on a herd
// that cannot be judged gets a judge error without running.
void judgeContest(const ContestJudging& judging, const WorkFolder& work, const StopFlag& stop,
                  ContestResults& results);

}  // namespace judgeall
