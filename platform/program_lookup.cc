/*
 * Applies the lookup rule with each system's pieces: findProgramAlong splits the folder list, and
 * checkCandidates tries each file name in one folder until one is runnable. systemError starts as
 * "missing" and is replaced only once, by the first reason that is not itself "missing".
 */
#include "program_lookup.h"

#include <cstdlib>

#include "program_lookup_system.h"

namespace platform {
namespace {

// Checks the files that `name` may stand for in `folder` (empty: the name
// alone). A file found that does not count gives the first reason kept.
[[nodiscard]] bool checkCandidates(const std::string& folder, const std::string& name, std::string& file,
                     int& firstReason) {
  for (const std::string& fileName : lookup::fileNames(name)) {
    const std::string candidate = folder.empty() ? fileName : lookup::inFolder(folder, fileName);
    const int reason = lookup::whyNotRunnable(candidate);
    if (reason == 0) {
      file = candidate;
      return true;
    }
    // For "{b}x:{a}", the missing folder leaves ENOENT, then a/plain sets EACCES, which later
    // missing files cannot undo.
    if (lookup::isMissing(firstReason) && !lookup::isMissing(reason)) firstReason = reason;
  }
  return false;
}

}  // namespace

bool findProgramAlong(const std::string& name, const char* searchPath, std::string& file, int& systemError) {
  file.clear();
  // Set before the empty-name check, so an empty name reports a missing file.
  systemError = lookup::missingFileError();
  if (name.empty()) return false;
  if (lookup::namesAFolder(name)) return checkCandidates("", name, file, systemError);
  const std::string folders = searchPath != nullptr ? searchPath : lookup::defaultSearchPath();
  std::size_t begin = 0;
  // Using <= visits an entry after a trailing separator. For "a:", "a" is tried, then an empty
  // entry at 2 that end > begin skips.
  while (begin <= folders.size()) {
    std::size_t end = folders.find(lookup::searchPathSeparator(), begin);
    if (end == std::string::npos) end = folders.size();
    if (end > begin && checkCandidates(folders.substr(begin, end - begin), name, file, systemError)) return true;
    begin = end + 1;
  }
  return false;
}

bool findProgram(const std::string& name, std::string& file, int& systemError) {
  return findProgramAlong(name, std::getenv("PATH"), file, systemError);
}

}  // namespace platform
