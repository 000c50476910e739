// Folders of the judge's machine that the contestant's sandbox shows
// read-only at their own paths (judge-all --expose DIR): a virtual
// environment, a runtime unpacked outside the system folders. A folder that
// would show the judge's own files is refused.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace judgeall {

// A folder of the judge's that no exposed folder may show.
struct GuardedFolder {
  std::filesystem::path path;  // need not exist yet
  std::string what;            // "the --keep folder"
  // False for a folder that only will be made inside `path` (the runs'
  // temporary folder): an exposed folder may then lie within `path`, but
  // not hold it.
  bool refuseWithin = true;
};

// The folder of --expose `dir` as the sandbox shows it: absolute, without
// "." or ".." and a trailing separator. A UsageError says why it cannot be
// shown: it is missing or no folder, it is the root folder, or it holds or
// lies within a guarded folder (compared with links resolved).
std::filesystem::path exposableFolder(const std::string& dir, const std::vector<GuardedFolder>& guarded);

}  // namespace judgeall
