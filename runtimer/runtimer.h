// runtimer: runs one command line under a limit in milliseconds and
// reports its time or "Time limit".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace runtimer {

// Reads a limit as the "%d" conversion reads a string: leading white space
// (blank, tab, line feed, vertical tab, form feed, carriage return) is
// skipped, an optional sign follows, then decimal digits up to the first
// other character; what follows them is ignored. Digits beyond the range
// wrap modulo 2^32. Empty when no digit can be read.
std::optional<std::int32_t> readLimit(const std::string& text);

// The whole program: returns the exit status (0 when the child ended within
// the limit and its time was reported, 1 for a refusal or the limit, and
// herdkit::kExitJudgeFailure when the runner's own machinery failed: the
// child cannot be started for the system's sake, resumed, waited for or
// ended; then nothing on standard output and one line with the cause on
// standard error). Writes at most one line on standard output, and only
// once the outcome is known and the child's tree has been ended.
int runTimerMain(int argc, char** argv);

}  // namespace runtimer
