// What the Win32 files of the process layer share. Not for the programs
// above the layer.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "process.h"

namespace platform {

// A Handle holds a HANDLE as an integer. Neither null nor
// INVALID_HANDLE_VALUE ever comes back from a pipe or a process start, so
// kNoHandle (-1) is free to mean "closed", and null maps to it.
inline HANDLE native(Handle handle) {
  return handle == kNoHandle ? nullptr : reinterpret_cast<HANDLE>(handle);
}

inline Handle wrap(HANDLE handle) {
  return handle == nullptr ? kNoHandle : reinterpret_cast<Handle>(handle);
}

}  // namespace platform
