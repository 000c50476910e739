// Failures as every system's files of the process layer build them, and
// the failures that tests inject.
#pragma once

#include <string>

#include "process.h"

namespace platform {

// Fills `failure` for `step`, refused by the system with `systemError` (0:
// the system gave no error), and builds its message. `subject` is what the
// step concerned: the program for the steps of a start (empty when none was
// named), the file for OpenStream, the processes for EndTree. Returns
// false, so that a failing function can end with `return fail(...)`.
bool fail(Failure& failure, Step step, int systemError, const std::string& subject = "",
          bool programCannotRun = false);

// The error injected for the next call of `step`, or 0; taking it clears it.
int takeInjected(Step step);

// The system's own message for an error code, on one line (one file per
// system).
std::string systemErrorText(int systemError);

}  // namespace platform
