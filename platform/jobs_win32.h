// What the Win32 files of the process layer share among themselves: the
// job of every child (jobs_win32.cc), in which it is put before any of its
// code runs.
#pragma once

#include "process_win32.h"

namespace platform {

// How long terminate and terminateTree wait for what they ended to be gone.
// Ending a process is quick; the bound only keeps a caller from hanging on
// one that the system cannot end.
constexpr DWORD kGoneWithinMs = 10000;

// Remembers `job` as the job of `child` until the child is released.
void rememberJob(const Process& child, HANDLE job);

}  // namespace platform
