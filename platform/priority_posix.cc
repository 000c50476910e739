// Priorities on POSIX systems: a nice value that only a privileged caller
// may set.
#include <sys/resource.h>

#include "process.h"

namespace platform {
namespace {

constexpr int kHighPriority = -10;

}  // namespace

void raiseOwnPriority() { setpriority(PRIO_PROCESS, 0, kHighPriority); }

void raisePriority(const Process& child) {
  if (child.process != kNoHandle) setpriority(PRIO_PROCESS, static_cast<id_t>(child.process), kHighPriority);
}

}  // namespace platform
