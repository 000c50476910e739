// The process-and-pipe layer under relay and runtimer.
//
// The programs above this layer are written against these few operations,
// named after what they do rather than after an operating system. Every
// operation reports success as a bool; no error code crosses this interface.
// The POSIX implementation lives in *_posix.cc, the Win32 one in *_win32.cc,
// and CMake compiles one of them. This header includes no OS header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A file descriptor on POSIX, a HANDLE on Windows.
using Handle = std::intptr_t;

// The value of a handle that is closed or was never opened. -1 is never a
// valid descriptor, nor a handle that a pipe or a process start returns.
inline constexpr Handle kNoHandle = -1;

// ---- Pipes ----------------------------------------------------------------

// Makes an anonymous pipe with the system's default buffer. Which ends a
// child inherits is decided when the child is started, not here.
bool makePipe(Handle& readEnd, Handle& writeEnd);

// Reads at most `capacity` bytes (blocking until at least one byte, the end
// of data or an error). Returns false on failure; a pipe whose writers have
// all gone counts as a failure (a broken pipe), as it does on Windows. A
// true result with `bytesRead` 0 is an end of data reported as success.
bool readBytes(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesRead);

// Writes all `size` bytes (a size of 0 makes an empty write). Returns false
// on failure; a pipe without readers fails rather than ending the caller.
bool writeBytes(Handle handle, const void* data, std::size_t size);

// Closes a handle; kNoHandle is ignored.
void closeHandle(Handle handle);

// ---- Processes ------------------------------------------------------------

// A started child. On POSIX `process` is the pid; on Windows the process
// and primary-thread handles.
struct Process {
  Handle process = kNoHandle;
  Handle thread = kNoHandle;
};

// The standard handles that a child receives.
struct StdHandles {
  Handle input = kNoHandle;
  Handle output = kNoHandle;
  Handle error = kNoHandle;
};

// Starts `commandLine` (split by the Windows command-line rules, the program
// looked up along PATH) with exactly the given standard handles and no other
// handle of the caller. Returns false when the program cannot be started; a
// missing or non-executable program is known when this returns.
bool startProcess(const std::string& commandLine, const StdHandles& handles, Process& child);

// Starts `commandLine` suspended: when this returns the program has been
// found and loaded, but none of its code has run. The child inherits the
// caller's standard input, output and error and nothing else.
bool startSuspended(const std::string& commandLine, Process& child);

// Lets a suspended child run.
bool resume(const Process& child);

// Raises the scheduling priority of the caller or of a child; a refusal is
// not an error worth reporting, so nothing is returned.
void raiseOwnPriority();
void raisePriority(const Process& child);

// A millisecond tick counter that wraps modulo 2^32.
std::uint32_t tickMilliseconds();

inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

// Waits for the child to end, at most `timeoutMs` milliseconds
// (kWaitForever: no limit). Returns true when it ended, false on time-out.
bool waitForExit(const Process& child, std::uint32_t timeoutMs);

// Ends the child at once with `exitCode` where the system lets one be set,
// and releases what the system keeps of it (on POSIX it is reaped).
void terminate(const Process& child, unsigned exitCode);

// Ends the child and every process that it started, directly or not.
void terminateTree(const Process& child, unsigned exitCode);

// Closes what the caller still holds of a child.
void release(Process& child);

}  // namespace platform
