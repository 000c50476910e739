// For the tests of judge-all's parts: a file, or a program that does
// nothing, written where a test wants it, its folders made first.
#pragma once

#include <filesystem>
#include <string>

#include "e2e.h"

namespace judgeall {

inline void placeFile(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  testsupport::writeFile(file, content);
}

// A shell script that only its owner may run.
inline void placeProgram(const std::filesystem::path& file) {
  placeFile(file, "#!/bin/sh\n");
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

}  // namespace judgeall
