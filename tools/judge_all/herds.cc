#include "herds.h"

#include <algorithm>

#include "pool.h"
#include "usage_error.h"

namespace fs = std::filesystem;

namespace judgeall {
namespace {

// A herd of a folder is named by the folder as given and its file name,
// joined by '/', or by the system's own other separator (Windows' '\')
// where the folder is written with that one alone, so that its name reads
// as the judge wrote the folder, on every system.
fs::path herdInFolder(const std::string& folder, const fs::path& file) {
  const char preferred = static_cast<char>(fs::path::preferred_separator);
  const bool onlyPreferred = folder.find('/') == std::string::npos && folder.find(preferred) != std::string::npos;
  const char separator = onlyPreferred ? preferred : '/';
  const bool endsInSeparator = !folder.empty() && (folder.back() == '/' || folder.back() == preferred);
  return folder + (endsInSeparator ? "" : std::string(1, separator)) + file.string();
}

}  // namespace

std::vector<fs::path> collectHerds(const std::vector<std::string>& arguments) {
  std::vector<fs::path> herds;
  for (const std::string& argument : arguments) {
    const fs::path path = argument;
    if (fs::is_directory(path)) {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(path)) {
        if (entry.is_regular_file() && entry.path().extension() == ".in") found.push_back(entry.path().filename());
      }
      if (found.empty()) throw UsageError("no *.in herd files in " + argument);
      std::sort(found.begin(), found.end());
      for (const fs::path& file : found) herds.push_back(herdInFolder(argument, file));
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
