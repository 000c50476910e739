// The herds that judge-all judges, from the herd arguments of its command
// line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace judgeall {

// The herd files in the order given: a file as it is, a folder as its *.in
// files in name order (its other files and its subfolders are left out).
// A path that is neither, or a folder without a herd, throws a UsageError.
std::vector<std::filesystem::path> collectHerds(const std::vector<std::string>& arguments);

}  // namespace judgeall
