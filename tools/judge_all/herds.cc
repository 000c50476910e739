#include "herds.h"

#include <algorithm>

#include "usage_error.h"

namespace fs = std::filesystem;

namespace judgeall {

std::vector<fs::path> collectHerds(const std::vector<std::string>& arguments) {
  std::vector<fs::path> herds;
  for (const std::string& argument : arguments) {
    const fs::path path = argument;
    if (fs::is_directory(path)) {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(path)) {
        if (entry.is_regular_file() && entry.path().extension() == ".in") found.push_back(entry.path());
      }
      if (found.empty()) throw UsageError("no *.in herd files in " + argument);
      std::sort(found.begin(), found.end());
      herds.insert(herds.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(path)) {
      herds.push_back(path);
    } else {
      throw UsageError("no herd file or folder " + argument);
    }
  }
  return herds;
}

}  // namespace judgeall
