// A contest made up for the report's browser test, its screenshots and its
// benchmark: submissions that follow a few strategies, good, wasteful,
// faulty and hostile, each played in process against the grader on every
// herd, with its transcript written as relay writes one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "contest.h"

namespace contestreport::sample {

// `submissions` submissions over the herd files `herds`; on a herd that
// cannot be judged every run is a judge error. The transcripts go into
// `runsDir`, which is made.
Contest makeContest(const std::vector<std::string>& herds, int submissions,
                    const std::filesystem::path& runsDir);

}  // namespace contestreport::sample
