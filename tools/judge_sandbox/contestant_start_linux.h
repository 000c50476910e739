// The contestant's own process on Linux, from the supervisor's fork to the
// contestant's program: its standard error, its folder, normal priority,
// the limits, its own user without any capability, the system call filter,
// and the program.
//
// The process is made with vfork: it shares the supervisor's memory until
// it runs the program, which spares copying and faulting in the
// supervisor's pages at every start, and it tells a failed step by writing
// into that memory. So everything it needs is made beforehand, and it
// allocates nothing.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "sandbox_options.h"

namespace judgesandbox {

// What the contestant's process tells the supervisor when a step fails.
struct StartFailure {
  int step = -1;  // an index into startStepName; -1 while none failed
  int error = 0;  // errno
};
const char* startStepName(int step);

class ContestantStart {
 public:
  // `stderrPipe`: the write end that becomes its standard error.
  ContestantStart(const Options& options, int stderrPipe);

  // Starts the contestant's process and returns when it runs the program
  // or has failed: its pid, with `failure` telling a failed step (the
  // process then ends with status 127); -1 when none could be made.
  pid_t start(StartFailure& failure) const;

 private:
  [[noreturn]] void becomeContestant(StartFailure& failure) const;

  const Options& options_;
  int stderrPipe_;
  std::string program_;     // the path to run; empty when none was found
  int lookupError_ = 0;     // why none was found (an errno value)
  std::vector<char*> argv_;
};

}  // namespace judgesandbox
