// The supervisor of one run on Linux: the first process of the sandbox's
// namespaces (bwrap --as-pid-1), which no process inside can signal, and
// the parent of the contestant.
//
// It makes the scratch room, starts the contestant (contestant_start_linux.h),
// keeps the contestant's standard error out of the dialogue (the first
// kKeptStderrBytes go to the file of the outer step, the rest is read and
// counted), and counts the run's memory (watchdog_linux.h) at times that
// suit its headroom, ending the run when it goes over its limit. When the
// contestant's process has ended, or the run went over its limit, it ends
// everything left in the run, writes its report (sandbox_report.h) and
// only then ends itself, which lets go of the contestant's standard output:
// the relay sees the end of that output only after the report is complete.
//
// Without isolation (--no-isolation, a trusted program) the same
// supervisor runs where the outer step runs, as a reaper of orphans instead
// of a namespace's first process, with no limits: the report then gives the
// contestant's end, standard error and memory alone.
#pragma once

#include "sandbox_options.h"

namespace judgesandbox {

inline constexpr long long kKeptStderrBytes = 64 * 1024;

// Uses the open files at the numbers of io_linux.h (the herd only when
// options.herdFile is set). Never returns: its status is one of
// sandbox_report.h.
[[noreturn]] void supervise(const Options& options);

}  // namespace judgesandbox
