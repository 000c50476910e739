// The process-and-pipe layer under relay and runtimer.
//
// The programs above this layer are written against these few operations,
// named after what they do rather than after an operating system. Every
// operation reports success as a bool; no error code crosses this interface.
// The POSIX implementation lives in *_posix.cc, the Win32 one in *_win32.cc,
// and CMake compiles one of them. This header includes no OS header.
//
// Every call blocks until its work is done (or its time-out passes); none is
// safe to call for the same handle from two threads at once.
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

// Makes an anonymous pipe with the system's default buffer. Neither end is
// passed on to children by default: a child receives only the ends that are
// named as its standard handles when it is started. On failure both ends are
// left as kNoHandle.
bool makePipe(Handle& readEnd, Handle& writeEnd);

// Reads at most `capacity` bytes, blocking until at least one byte, the end
// of data or an error comes. Returns false on failure. A pipe whose writers
// have all gone counts as a failure (a broken pipe), so that a reader sees
// the same on every system. A true result with `bytesRead` 0 is an end of
// data that the handle reports as success (a file at its end, for one).
bool readBytes(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesRead);

// Hands `size` bytes to the system in one call (a size of 0 makes an empty
// write) and returns whether the call succeeded; a short count is not
// examined. A write into a pipe without readers fails; it never ends the
// calling process.
bool writeBytes(Handle handle, const void* data, std::size_t size);

// Copies up to `capacity` of the bytes waiting in a pipe into `buffer`
// without taking them: a later read still gets them. Blocks until at least
// one byte is waiting or the writers have all gone (then true with
// `bytesCopied` 0). On Windows the look does not wait, so there true with
// `bytesCopied` 0 may also mean that nothing has come yet; either way the
// caller's next blocking read tells which. Returns false where the system
// offers no such look, or not for this handle; the caller then reads one
// byte at a time. It lets a reader find a line's end and take exactly the
// line, leaving what follows in the pipe, with a few calls instead of one
// per byte.
bool peekBytes(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesCopied);

// Closes a handle; kNoHandle is ignored and a failure is not reported.
void closeHandle(Handle handle);

// ---- Processes ------------------------------------------------------------

// A started child. On POSIX `process` is the pid and `thread` the means of
// letting a suspended child go (or kNoHandle); on Windows the process and
// primary-thread handles.
struct Process {
  Handle process = kNoHandle;
  Handle thread = kNoHandle;
};

// The standard handles that a child receives; a member left as kNoHandle
// gives the child the caller's own stream of that kind.
struct StdHandles {
  Handle input = kNoHandle;
  Handle output = kNoHandle;
  Handle error = kNoHandle;
};

// Starts `commandLine`, split into arguments by the Windows command-line
// rules (see command_line.h), with no shell; the program is looked up along
// PATH. The child gets exactly the given standard handles and no other
// handle of the caller; it runs in the caller's directory and environment.
// Returns false when the program cannot be started: a missing or
// non-executable program is known when this returns.
bool startProcess(const std::string& commandLine, const StdHandles& handles, Process& child);

// Starts `commandLine` suspended: when this returns true the program has
// been found and loaded, but none of its code has run. The child inherits
// the caller's standard input, output and error and nothing else. Returns
// false, with nothing left running, when the program cannot be started.
bool startSuspended(const std::string& commandLine, Process& child);

// Lets a child from startSuspended run. Returns false if it could not.
bool resume(Process& child);

// Raise the scheduling priority of the caller or of a child. A refusal (for
// want of rights) changes nothing and is not reported.
void raiseOwnPriority();
void raisePriority(const Process& child);

// A millisecond tick counter from an arbitrary start, wrapping modulo 2^32.
// It never goes backwards when the wall clock is set.
std::uint32_t tickMilliseconds();

inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

// Waits for the child to end, at most `timeoutMs` milliseconds (any value
// up to 2^32 - 2), or without limit for kWaitForever. Returns true when it
// has ended, false on time-out. The child is not released by the wait.
bool waitForExit(const Process& child, std::uint32_t timeoutMs);

// Ends the child at once, with `exitCode` where the system lets one be set
// (on POSIX it is killed), and waits until it is gone, so that nothing of it
// remains (on POSIX it is reaped). Processes that it started are left alone.
void terminate(Process& child, unsigned exitCode);

// Must be called before the start of a child whose whole tree may later be
// ended by terminateTree: from then on the caller keeps track of every
// process that its children start, directly or not, even of one that leaves
// its parent or its session. Returns false if the system refuses.
bool trackDescendants();

// Ends the child and every process that it started, directly or not, and
// waits until all of them are gone.
void terminateTree(Process& child, unsigned exitCode);

// Closes what the caller still holds of a child. A child that has ended is
// released for good (on POSIX it is reaped); one that still runs goes on
// running. The child is set to empty handles.
void release(Process& child);

}  // namespace platform
