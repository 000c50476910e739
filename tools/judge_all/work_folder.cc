/*
 * Holds the root folder of a judging run: either a fresh "judge-all-" folder under the system's
 * temporary folder, or the --keep folder, which must be empty. runFolder names each herd's folder
 * under that root, and removeUnlessKept deletes only a temporary root.
 */
#include "work_folder.h"

#include <algorithm>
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
    // create_directory returns false when the name is already taken, so a new random number is
    // drawn, up to 100 tries.
    if (fs::create_directory(root)) return root;
  }
  throw std::runtime_error("cannot make a temporary folder");
}

fs::path takeKeptFolder(const fs::path& keep) {
  fs::create_directories(keep);
  if (!fs::is_empty(keep)) throw UsageError("the --keep folder " + keep.string() + " is not empty");
  return fs::absolute(keep);
}

}  // namespace

WorkFolder::WorkFolder(const std::optional<fs::path>& keep)
    : root_(keep ? takeKeptFolder(*keep) : makeTemporaryFolder()), kept_(keep.has_value()) {}

fs::path WorkFolder::runFolder(std::size_t index, std::size_t count, const fs::path& herd) const {
  std::string number = std::to_string(index + 1);
  // Numbers are padded to at least three digits, or to the width of count. Index 4 of 12 gives
  // "005", and index 4 of 1500 gives "0005", so the folders sort in herd order.
  const std::size_t width = std::max<std::size_t>(3, std::to_string(count).size());
  number.insert(0, width - number.size(), '0');
  return root_ / (number + "-" + herd.stem().string());
}

void WorkFolder::removeUnlessKept() const {
  if (!kept_) fs::remove_all(root_);
}

}  // namespace judgeall
