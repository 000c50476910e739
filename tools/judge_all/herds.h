// The herds that judge-all judges, from the herd arguments of its command
// line, each checked once for the whole contest.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "herd_check.h"

namespace judgeall {

// The herd files in the order given: a file as it is, a folder as its *.in
// files in name order (its other files and its subfolders are left out).
// A path that is neither, or a folder without a herd, throws a UsageError.
std::vector<std::filesystem::path> collectHerds(const std::vector<std::string>& arguments);

struct ContestHerd {
  std::filesystem::path path;  // as given: it names the herd everywhere
  herdcheck::HerdCheck check;  // read and searched as the grader would
};

// Checks each herd in process, up to `jobs` at a time.
std::vector<ContestHerd> checkHerds(const std::vector<std::filesystem::path>& herds, int jobs);

}  // namespace judgeall
