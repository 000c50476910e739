// What the POSIX files of the process layer share, and what the layer's own
// tests reach beyond the interface. Not for the programs above the layer.
#pragma once

#include <string>

#include "process.h"

namespace platform {

// Ignores SIGPIPE in the calling process (once).
void ignoreBrokenPipeSignal();

// The file that execvp would run for `name`: `name` itself when it holds a
// slash, else the first executable regular file of that name along PATH.
// Empty when there is none.
std::string findProgram(const std::string& name);

// The suspended start without process tracing: the child waits on a pipe
// and runs its program when it is resumed. startSuspended falls back to it
// where tracing is refused.
bool startSuspendedGated(const std::string& commandLine, Process& child);

}  // namespace platform
