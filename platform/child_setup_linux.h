// The child's side of a start on Linux: what the forked child does before it
// runs its program, with async-signal-safe calls only (with vfork it runs in
// the caller's memory), and how it reports a step that failed.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "process.h"

namespace platform {

// Everything the child needs, prepared before the fork: the child may not
// allocate.
struct ChildPlan {
  const char* program = nullptr;
  char* const* argv = nullptr;
  const char* folder = nullptr;   // null: stay
  int sources[3] = {-1, -1, -1};  // descriptor for 0, 1, 2; -1: the caller's
  pid_t parent = 0;
  bool traced = false;   // asks to be traced, so that it stops once loaded
  int gate = -1;         // read end of the gate pipe on which it waits, or -1
  int gateWriteEnd = -1;  // the starter's end, closed in the child
  int report = -1;       // write end of the status pipe
};

// What a child writes on its status pipe before it runs its program: the
// step that failed with its errno, or that it now waits on its gate. A
// child that runs its program writes nothing: the pipe closes at exec.
struct ChildReport {
  bool waitsOnGate = false;
  Step step = Step::LoadProgram;
  int error = 0;
};

// Runs in the forked child: sets it up by `plan` and execs the program.
[[noreturn]] void runChild(const ChildPlan& plan);

// Reads up to `size` bytes, until the writers are gone; returns the count.
// Async-signal-safe.
std::size_t readUpTo(int fd, char* buffer, std::size_t size);

}  // namespace platform
