/*
 * Judges every submission on every herd and keeps the outcomes in a grid of one slot per herd for
 * each submission. emptyResults builds the empty grid. judgeContest builds a ContestJudge, which
 * fills the slots of herds that fail their check with a judge error, orders the other runs with
 * judgingOrder, takes recorded outcomes when resuming, and hands the rest to runPool, settling
 * each outcome into the grid under a mutex. The ContestResults counters read the finished grid:
 * they leave a failed herd out of the maximum and the planned runs, but count it once as a judge
 * error.
 */
#include "contest.h"

#include <algorithm>
#include <iostream>
#include <mutex>

#include "progress.h"
#include "result_text.h"
#include "run_order.h"
#include "run_record.h"
#include "system_facts.h"

namespace fs = std::filesystem;

namespace judgeall {

// A slot with no outcome adds 0.
int SubmissionRuns::total() const {
  int sum = 0;
  for (const auto& run : runs) sum += run ? run->score : 0;
  return sum;
}

// With 12 herds, 2 of which fail their check, this is kFullScore * 10.
int ContestResults::maxScore() const {
  return herdkit::kFullScore * (static_cast<int>(herds.size()) - badHerds());
}

int ContestResults::badHerds() const {
  return static_cast<int>(std::count_if(herds.begin(), herds.end(), [](const ContestHerd& herd) { return !herd.check.ok; }));
}

// Judge errors are counted only on herds that pass their check. A failed herd's slots also hold
// JudgeError, and badHerds counts each such herd once rather than once per submission.
int ContestResults::judgeErrors() const {
  int errors = 0;
  for (const SubmissionRuns& submission : submissions) {
    for (std::size_t h = 0; h < herds.size(); ++h) {
      const auto& run = submission.runs[h];
      errors += herds[h].check.ok && run && run->verdict == Verdict::JudgeError;
    }
  }
  return errors + badHerds();
}

// badHerds never exceeds herds.size(), so the unsigned subtraction cannot wrap.
std::size_t ContestResults::runsPlanned() const {
  return submissions.size() * (herds.size() - static_cast<std::size_t>(badHerds()));
}

std::size_t ContestResults::runsJudged() const {
  std::size_t judged = 0;
  for (const SubmissionRuns& submission : submissions) {
    // The slots of failed herds are filled, but they are not counted as judged.
    for (std::size_t h = 0; h < herds.size(); ++h) judged += herds[h].check.ok && submission.runs[h].has_value();
  }
  return judged;
}

ContestResults emptyResults(std::vector<SubmissionRuns> submissions, std::vector<ContestHerd> herds, int timeLimitMs) {
  ContestResults results;
  results.timeLimitMs = timeLimitMs;
  results.herds = std::move(herds);
  results.submissions = std::move(submissions);
  // Each submission gets one empty slot per herd, whatever its runs held before.
  for (SubmissionRuns& submission : results.submissions) submission.runs.assign(results.herds.size(), std::nullopt);
  return results;
}

namespace {

// The outcome of a herd that cannot be judged, for every submission: no
// run, no folder.
HerdOutcome badHerdOutcome(const ContestHerd& herd) {
  HerdOutcome outcome;
  outcome.herd = herd.path.string();
  outcome.verdict = Verdict::JudgeError;
  outcome.detail = "the herd cannot be judged (left out of the maximum): " + herd.check.error;
  return outcome;
}

// Overwrites the herd's facts from its check, for fresh outcomes and recorded ones alike.
void fillHerdFacts(const ContestHerd& herd, HerdOutcome& outcome) {
  outcome.herd = herd.path.string();
  outcome.cows = herd.check.cows();
  outcome.attributes = herd.check.attributes();
  outcome.optimum = herd.check.optimum;
}

// Paths are compared only after lexical normalization, so "a/./b.in" matches "a/b.in", but a
// relative path does not match its absolute form and links are not followed.
bool isRejudged(const ContestJudging& judging, const fs::path& herd) {
  return std::any_of(judging.rejudge.begin(), judging.rejudge.end(), [&](const fs::path& rejudged) {
    return rejudged.lexically_normal() == herd.lexically_normal();
  });
}

// Also removes the run's ".scratch" sibling folder. Errors are ignored, so a folder that is not
// there is no failure.
void removeRunFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::remove_all(folder.string() + ".scratch", ignored);
}

// Holds references to its arguments, so it must not outlive them; judgeContest uses it only as a
// temporary.
class ContestJudge {
 public:
  ContestJudge(const ContestJudging& judging, const WorkFolder& work, const StopFlag& stop, ContestResults& results)
      : judging_(judging), work_(work), stop_(stop), results_(results) {}

  // Failed herds are filled first, so they never enter the order. Recorded outcomes are all taken
  // one after another before any run starts, so no lock is needed for them.
  void judge() {
    std::vector<std::size_t> goodHerds;
    for (std::size_t h = 0; h < results_.herds.size(); ++h) {
      if (results_.herds[h].check.ok) goodHerds.push_back(h);
      else for (SubmissionRuns& submission : results_.submissions) submission.runs[h] = badHerdOutcome(results_.herds[h]);
    }
    const std::vector<RunKey> order = judgingOrder(results_.submissions.size(), goodHerds);
    std::vector<RunKey> toJudge;
    for (const RunKey& key : order) {
      if (!takeRecorded(key)) toJudge.push_back(key);
    }
    if (judging_.resume) {
      std::cerr << "judge-all: resuming: " << order.size() - toJudge.size() << " of " << order.size()
                << " runs are recorded whole in the --keep folder; " << toJudge.size() << " to judge\n";
    }
    judgeRuns(toJudge);
  }

 private:
  // The submission's name is part of the folder only when each submission has a folder of its own.
  fs::path folderOf(const RunKey& key) const {
    const SubmissionRuns& submission = results_.submissions[key.submission];
    return work_.runFolder(key.herd, results_.herds.size(), results_.herds[key.herd].path,
                           judging_.folderPerSubmission ? submission.name : "");
  }

  // The settings that writeRunRecord stores with a run and that recordedOutcome is given to
  // compare against.
  RunIdentity identityOf(const RunKey& key) const {
    const SubmissionRuns& submission = results_.submissions[key.submission];
    return {submission.name, submission.command, results_.herds[key.herd].path.string(), judging_.setup.timeLimitMs,
            judging_.memoryLimitMb, judging_.setup.sandboxed, judging_.setup.herdOnStdin};
  }

  // With --resume, takes the run's recorded outcome; otherwise, or when
  // it has none, clears the way for judging it. False when it is to be
  // judged.
  bool takeRecorded(const RunKey& key) {
    // A rejudged herd, or a run with no record, has its folder removed, so that judging starts in
    // an empty folder.
    if (!judging_.resume) return false;
    const fs::path folder = folderOf(key);
    if (!isRejudged(judging_, results_.herds[key.herd].path)) {
      if (auto outcome = recordedOutcome(folder, identityOf(key))) {
        settle(key, *outcome, folder);
        return true;
      }
    }
    removeRunFolder(folder);
    return false;
  }

  void settle(const RunKey& key, HerdOutcome outcome, const fs::path& folder) {
    fillHerdFacts(results_.herds[key.herd], outcome);
    outcome.workDir = folder;
    results_.submissions[key.submission].runs[key.herd] = std::move(outcome);
  }

  std::string runLabel(const RunKey& key) const {
    const std::string herd = results_.herds[key.herd].path.string();
    return judging_.folderPerSubmission ? results_.submissions[key.submission].name + " on " + herd : herd;
  }

  void judgeRuns(const std::vector<RunKey>& keys) {
    // The board's unit is "runs" in a contest and "herds" for a single submission.
    ProgressBoard board(keys.size(), judging_.folderPerSubmission ? "runs" : "herds");
    const ProgressDisplay display(board, std::cerr, stderrIsTerminal());
    std::vector<std::string> unrecorded;
    runPool(keys.size(), judging_.jobs, stop_, [&](std::size_t i, int slot) {
      const RunKey& key = keys[i];
      board.started(slot, runLabel(key));
      // Each worker copies the setup, so setting the contestant and stop flag does not touch the
      // shared one.
      JudgeSetup setup = judging_.setup;
      setup.contestant = judging_.contestants[key.submission];
      setup.stop = &stop_;
      const fs::path folder = folderOf(key);
      HerdOutcome outcome = judgeHerd(setup, results_.herds[key.herd].path, folder, slot);
      board.ended(slot);
      // A stop checked after the run ends: the outcome is dropped and the slot stays empty.
      if (stop_) {
        // Cut off: neither counted nor kept.
        removeRunFolder(folder);
        return;
      }
      // The record is written outside the lock; only the shared list and the grid are touched
      // under it.
      if (work_.kept() && !writeRunRecord(folder, identityOf(key), outcome)) {
        std::lock_guard lock(lock_);
        unrecorded.push_back(folder.string());
      }
      std::lock_guard lock(lock_);
      settle(key, std::move(outcome), folder);
    });
    // Set only when a stop left some planned run unjudged; a stop after the last run has ended
    // leaves it false.
    results_.interrupted = stop_.load() && results_.runsJudged() < results_.runsPlanned();
    // The warnings are printed only once every run has finished.
    for (const std::string& folder : unrecorded) {
      std::cerr << "judge-all: warning: cannot record the run in " << folder << "; --resume will judge it again\n";
    }
  }

  const ContestJudging& judging_;
  const WorkFolder& work_;
  const StopFlag& stop_;
  ContestResults& results_;
  // Guards results_ and the list of unrecorded folders against the pool's concurrent workers.
  std::mutex lock_;
};

}  // namespace

void judgeContest(const ContestJudging& judging, const WorkFolder& work, const StopFlag& stop,
                  ContestResults& results) {
  ContestJudge(judging, work, stop, results).judge();
}

}  // namespace judgeall
