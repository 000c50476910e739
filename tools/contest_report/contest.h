// The contest as the HTML report shows it: the herds, and for every
// submission one run per herd with its outcome. Plain data that judge-all
// fills in; nothing here depends on how it judges.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "herd_check.h"

namespace contestreport {

struct HerdEntry {
  // The herd file's path as it was given; it names the herd on every page
  // and is read (relative to the current folder) for the herd's size, its
  // optimum and the replay of the dialogues.
  std::string path;
  // The herd as judge-all checked it, which spares the report a second
  // check; when empty, the report checks the file itself.
  std::optional<herdcheck::HerdCheck> check = std::nullopt;
};

struct RunRecord {
  bool judged = true;           // false: the place of a run not judged (judging was interrupted)
  std::string verdict;          // "OK", "WRONG", "format fault", "Time limit", "judge error"
  int score = 0;
  int questions = -1;           // question lines of the contestant; -1: not known
  int timeMs = -1;              // -1: not known (a time limit shows as its verdict)
  long long peakMemoryKb = -1;  // -1: not known
  std::string detail;           // what went wrong, in a line; raw bytes, shown escaped
  // The first lines of the contestant's standard error, " | " between
  // them; empty when it wrote none. Shown escaped, as the detail.
  std::string stderrStart;
  // The run's transcript (relay's logfile.log) while it is kept; empty when
  // none is. The run's page draws its dialogue from it.
  std::string transcriptPath;
};

struct Submission {
  std::string name;            // any bytes; shown escaped, never part of a file name as it is
  std::vector<RunRecord> runs; // one per herd, in the order of Contest::herds; fewer while unjudged

  int total() const;
  // The run on the h-th herd, if it was judged.
  const RunRecord* runOn(std::size_t h) const { return h < runs.size() && runs[h].judged ? &runs[h] : nullptr; }
};

struct Contest {
  std::string title = "Contest";
  std::vector<HerdEntry> herds;
  std::vector<Submission> submissions;
};

}  // namespace contestreport
