// Ctrl-C and termination requests while judging. The first one sets a stop
// flag: no further run starts, the runs under way are ended, and judge-all
// prints and writes what was judged before it ends. A second one ends
// judge-all at once, as the system would (its runs end with it, its
// temporary folder stays). Each system has its own implementation file
// (interrupt_posix.cc: SIGINT, SIGTERM and SIGHUP; interrupt_win32.cc: the
// console's Ctrl-C and Ctrl-Break), chosen by CMake.
#pragma once

#include "pool.h"

namespace judgeall {

// From now on, the first interrupt sets `stop`, which must live until the
// program ends.
void stopOnInterrupt(StopFlag& stop);

// The exit status of a program that was interrupted.
inline constexpr int kInterruptedStatus = 130;

}  // namespace judgeall
