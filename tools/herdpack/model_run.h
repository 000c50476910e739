// A herd checked at pack time: the model contestant plays it against the
// grader in this process, through the same judging as in a contest system.
// It tells whether the grader can judge the herd, its optimum, and the
// exchange, which a sample shows as its interaction.
#pragma once

#include <string>

namespace herdpack {

struct ModelRun {
  bool ok = false;
  std::string error;  // why the herd cannot be packed, when !ok
  int optimum = 0;
  // The exchange, a line each: ">" and a line that the contestant reads,
  // "<" and a line that it writes.
  std::string interaction;
};

ModelRun runModel(const std::string& herdName, const std::string& herdText);

}  // namespace herdpack
