// For the tests of judge-all's parts: a file written where a test wants it,
// its folders made first.
#pragma once

#include <filesystem>
#include <string>

#include "e2e.h"

namespace judgeall {

inline void placeFile(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  testsupport::writeFile(file, content);
}

}  // namespace judgeall
