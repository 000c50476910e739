#include "work_folder.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "usage_error.h"

namespace fs = std::filesystem;

namespace judgeall {
namespace {

fs::path makeTemporaryFolder() {
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path root = fs::temp_directory_path() / ("judge-all-" + std::to_string(entropy()));
    if (fs::create_directory(root)) return root;
  }
  throw std::runtime_error("cannot make a temporary folder");
}

fs::path takeKeptFolder(const fs::path& keep, bool resume) {
  const std::string named = "the --keep folder " + keep.string();
  std::error_code error;
  fs::create_directories(keep, error);
  if (error || !fs::is_directory(keep, error)) {
    throw UsageError("cannot make " + named + ": " + (error ? error.message() : "a file is in the way"));
  }
  const bool ours = fs::exists(keep / kKeptFolderMark, error);
  if (!fs::is_empty(keep, error) && !(resume && ours)) {
    throw UsageError(named + (resume ? " holds no runs of judge-all (it has no " + std::string(kKeptFolderMark) + ")"
                                     : " is not empty (--resume judges only the runs it does not hold)"));
  }
  std::ofstream mark(keep / kKeptFolderMark, std::ios::binary | std::ios::app);
  mark.close();
  if (!mark) throw UsageError("cannot write into " + named);
  return fs::absolute(keep);
}

}  // namespace

WorkFolder::WorkFolder(const std::optional<fs::path>& keep, bool resume)
    : root_(keep ? takeKeptFolder(*keep, resume) : makeTemporaryFolder()), kept_(keep.has_value()) {}

fs::path WorkFolder::runFolder(std::size_t index, std::size_t count, const fs::path& herd,
                               const std::string& submission) const {
  std::string number = std::to_string(index + 1);
  const std::size_t width = std::max<std::size_t>(3, std::to_string(count).size());
  number.insert(0, width - number.size(), '0');
  const fs::path folder = submission.empty() ? root_ : root_ / submission;
  return folder / (number + "-" + herd.stem().string());
}

void WorkFolder::removeUnlessKept() const {
  if (!kept_) fs::remove_all(root_);
}

}  // namespace judgeall
