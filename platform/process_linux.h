// What the Linux files of the process layer share among themselves: the
// record of the children that this process started (tree_linux.cc), and
// clock, pause and reaping (wait_linux.cc).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <shared_mutex>

#include "process.h"

namespace platform {

// ---- The children that this process started ------------------------------

// A child of the caller that is not among those started and not yet
// released came to it as an orphan of a tracked tree. Starts hold this
// lock shared from the fork until the child is remembered; a search for
// orphans holds it alone, so that it never takes a child that is being
// started for an orphan.
std::shared_mutex& startLock();
void rememberStarted(pid_t pid);
void forgetStarted(pid_t pid);
bool wasStarted(pid_t pid);

// Makes the caller the reaper of every orphan below it, once.
[[nodiscard]] bool trackOrphans(Failure& failure);

// ---- Clock, pauses and reaping ----------------------------------------------

std::uint64_t monotonicMilliseconds();
void sleepMilliseconds(long ms);

// Waits for the child `pid` to end and takes its exit status.
void reapBlocking(pid_t pid);

inline pid_t pidOf(const Process& child) { return static_cast<pid_t>(child.process); }

}  // namespace platform
