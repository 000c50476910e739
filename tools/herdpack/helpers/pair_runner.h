// What the two runners below share: starting a program with given standard
// streams, and waiting for it with a limit.
#pragma once

#include <string>
#include <vector>

namespace pairrunner {

// Forks and runs argv with `in` and `out` as its standard input and output,
// and `err` as its standard error unless it is -1. Returns the pid.
int start(const std::vector<std::string>& argv, int in, int out, int err = -1);

// Waits for `pid` until `deadlineMs` (CLOCK_MONOTONIC milliseconds), then
// kills it. Returns "exit N", "signal N" or "killed at the limit".
std::string await(int pid, long long deadlineMs);

long long nowMs();

// Splits "A... -- B..." into A and B.
bool splitAtDashes(const std::vector<std::string>& args, std::vector<std::string>& first,
                   std::vector<std::string>& second);

}  // namespace pairrunner
