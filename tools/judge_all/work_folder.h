// The folder that holds every run's folder: the --keep folder, or a fresh
// temporary one that goes at the end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace judgeall {

class WorkFolder {
 public:
  // Makes `keep` when it is missing and takes it when it is empty (a
  // UsageError when it holds anything); without it, makes a fresh folder
  // under the system's temporary folder.
  explicit WorkFolder(const std::optional<std::filesystem::path>& keep);

  // An absolute path.
  const std::filesystem::path& root() const { return root_; }
  bool kept() const { return kept_; }

  // The folder of the index-th of `count` runs, not made yet: its position,
  // from 1 and at least three digits wide, and its herd's name ("003-big").
  std::filesystem::path runFolder(std::size_t index, std::size_t count, const std::filesystem::path& herd) const;

  // Removes a temporary folder with all it holds; a kept one stays.
  void removeUnlessKept() const;

 private:
  std::filesystem::path root_;
  bool kept_;
};

}  // namespace judgeall
