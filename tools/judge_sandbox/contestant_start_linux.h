// The last steps of the contestant's own process on Linux, between the
// supervisor's fork and the contestant's program: its standard error, its
// folder, normal priority, the limits, its own user without any
// capability, the system call filter, and the program.
#pragma once

#include "sandbox_options.h"

namespace judgesandbox {

struct ContestantStart {
  const Options* options = nullptr;
  bool isolated = true;   // the limits, the user and the filter apply
  int stderrPipe = -1;    // the write end that becomes its standard error
  // Where a failure is told to the supervisor before the program runs: a
  // pipe closed on exec, into which the failed step and errno go.
  int failurePipe = -1;
};

// What the contestant's process tells the supervisor when a step fails.
struct StartFailure {
  int step = 0;   // an index into startStepName
  int error = 0;  // errno
};
const char* startStepName(int step);

// Never returns: runs the program, or ends the process with status 127
// after telling the supervisor why not.
[[noreturn]] void startContestant(const ContestantStart& start);

}  // namespace judgesandbox
