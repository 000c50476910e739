// What the Win32 files of the process layer share, and the building blocks
// with which Windows-only tools of the kit start children of their own
// (with another user's rights or job limits). Not for portable code.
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

// The system's own message for an error code, on one line.
std::string systemMessage(DWORD error);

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

// How createSuspended starts a child.
struct ChildStart {
  // Its standard handles; null gives it the caller's own.
  HANDLE input = nullptr, output = nullptr, error = nullptr;
  HANDLE token = nullptr;        // run with this token's rights; null: the caller's
  const char* folder = nullptr;  // its current folder; null: the caller's
};

// Starts `commandLine` suspended: no application name, so the system takes
// the program from the first token and looks it up its own way; the
// caller's environment; the given standard handles and no other handle of
// the caller. Returns 0, or the system's error code with nothing started.
DWORD createSuspended(const std::string& commandLine, const ChildStart& how,
                      PROCESS_INFORMATION& info);

// Puts a child from createSuspended, before it runs, in `job`. Returns 0, or
// the system's error code after ending the child and closing its handles.
DWORD putInJob(HANDLE job, PROCESS_INFORMATION& info);

}  // namespace platform
