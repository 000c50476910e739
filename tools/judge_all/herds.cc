#include "herds.h"

#include <algorithm>

#include "pool.h"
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

std::vector<ContestHerd> checkHerds(const std::vector<fs::path>& herds, int jobs) {
  const StopFlag neverStopped{false};
  auto checked = collectInPool<ContestHerd>(herds.size(), jobs, neverStopped, [&](std::size_t i, int) {
    return ContestHerd{herds[i], herdcheck::checkHerdFile(herds[i].string())};
  });
  std::vector<ContestHerd> result;
  for (auto& herd : checked) result.push_back(std::move(herd.value()));
  return result;
}

}  // namespace judgeall
