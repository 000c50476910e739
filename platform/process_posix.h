// What the POSIX files of the process layer share, and what the layer's own
// tests reach beyond the interface. Not for the programs above the layer.
#pragma once

#include <string>

#include "process.h"

namespace platform {

// Ignores SIGPIPE in the calling process (once).
void ignoreBrokenPipeSignal();

// For tests: suspended starts wait on a gate pipe instead of being held by
// process tracing, as they do where tracing is refused.
void preferGatedStarts(bool gated);

}  // namespace platform
