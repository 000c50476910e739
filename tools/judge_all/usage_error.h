// A command line that judge-all cannot carry out: judge-all says why, points
// at --help and ends with status 2 before any herd is judged.
#pragma once

#include <stdexcept>

namespace judgeall {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace judgeall
