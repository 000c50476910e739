// Checking herd files on their own, exactly as the grader judges them: the
// grader's reader with its limits, and the grader's search for the
// optimum. judge-all checks each herd of a contest once with it, herdcheck
// checks the herds that it is given, and the contest report replays
// dialogues on the herds that it returns.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "herd.h"
#include "streams.h"

namespace herdcheck {

struct HerdCheck {
  bool ok = false;
  herdjudge::Herd herd;  // the herd as read, when ok
  int optimum = 0;       // questions an optimal strategy needs in the worst case
  std::string error;     // the grader's diagnostic, without the file's name, when !ok

  int cows() const { return herd.cowCount; }
  int attributes() const { return herd.attributeCount; }
};

// Reads and searches a herd from `file`.
HerdCheck checkHerd(herdjudge::ByteSource& file);
// The same for the herd file at `path`; a file that cannot be opened is
// a bad herd too.
HerdCheck checkHerdFile(const std::string& path);

// An argument that names neither a herd file nor a folder with herd files.
struct HerdListError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The herd files that command-line arguments name, as judge-all takes
// them: a file as it is given, a folder as its *.in files in name order
// (each as the folder's path joined with the file's name).
std::vector<std::string> listHerdFiles(const std::vector<std::string>& arguments);

}  // namespace herdcheck
