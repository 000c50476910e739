// The folder that holds every run's folder: the --keep folder, or a fresh
// temporary one that goes at the end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace judgeall {

class WorkFolder {
 public:
  // Makes `keep` when it is missing and takes it when it is empty; with
  // `resume` also when it holds runs of an earlier call (its mark file says
  // so). Anything else is a UsageError that says why. Without `keep`, makes
  // a fresh folder under the system's temporary folder.
  explicit WorkFolder(const std::optional<std::filesystem::path>& keep, bool resume = false);

  // An absolute path.
  const std::filesystem::path& root() const { return root_; }
  bool kept() const { return kept_; }

  // The folder of the index-th of `count` herds' run, not made yet: its
  // position, from 1 and at least three digits wide, and its herd's name
  // ("003-big"); within a folder named after the submission when one is
  // given ("alice/003-big").
  std::filesystem::path runFolder(std::size_t index, std::size_t count, const std::filesystem::path& herd,
                                  const std::string& submission = "") const;

  // Removes a temporary folder with all it holds; a kept one stays.
  void removeUnlessKept() const;

 private:
  std::filesystem::path root_;
  bool kept_;
};

// The file by which judge-all knows a --keep folder as its own.
inline constexpr const char* kKeptFolderMark = ".judge-all-runs";

}  // namespace judgeall
