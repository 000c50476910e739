// Checking herd files on their own, exactly as the grader judges them: the
// grader's reader with its limits, and the grader's search for the
// optimum. judge-all can check each herd of a contest once with it,
// herdcheck checks the herds that it is given, and the contest report
// replays dialogues on the herds that it returns.
#pragma once

#include <string>

#include "herd.h"
#include "stream_interfaces.h"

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

}  // namespace herdcheck
