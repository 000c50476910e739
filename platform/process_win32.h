// What the Win32 files of the process layer share, and the building blocks
// that Windows-only tools of the kit start their own children with. Not for
// portable code above the layer.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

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

// Sets the caller's error mode so that neither it nor a child (which
// inherits the mode) waits behind a dialog for a crash, a missing DLL or a
// drive without a disk: the failing call or program just fails.
void suppressErrorDialogs();

// A job for one child, with `limits` and always KILL_ON_JOB_CLOSE and
// DIE_ON_UNHANDLED_EXCEPTION: the caller holds its only handle (it is not
// inheritable), its processes end when that handle closes, so that a caller
// ended by force takes them along, and a process that meets an unhandled
// exception ends at once. No process may leave it. Null on failure.
HANDLE makeChildJob(JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {});

// How a child is started by startInJob.
struct ChildStart {
  StdHandles handles;            // kNoHandle: the caller's own stream
  HANDLE token = nullptr;        // run as this user; null: as the caller
  const char* folder = nullptr;  // its current folder; null: the caller's
};

// Starts `commandLine` suspended in `job`: no application name, so the
// system takes the program from the first token and looks it up its usual
// way; the caller's environment; the given standard handles and no other
// handle of the caller. On failure false, with nothing left running.
bool startInJob(const std::string& commandLine, const ChildStart& how, HANDLE job,
                PROCESS_INFORMATION& info);

}  // namespace platform
