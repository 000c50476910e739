// The process-and-pipe layer under relay, runtimer, judge-all and the
// end-to-end scenarios.
//
// The programs above this layer are written against these few operations,
// named after what they do rather than after an operating system. Pipe
// operations report success as a bool. Process operations that can fail
// for the system's sake report why in a Failure, for the caller to show on
// standard error; the programs' documented standard output stays as it is.
// A result that tells success or an outcome is [[nodiscard]].
// Each system has its own implementation files (*_posix.cc, *_linux.cc,
// *_win32.cc), chosen by CMake. This header includes no OS header.
//
// Every call blocks until its work is done (or its time-out passes); none is
// safe to call for the same handle from two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace platform {

// A file descriptor on POSIX, a HANDLE on Windows.
using Handle = std::intptr_t;

// The value of a handle that is closed or was never opened. -1 is never a
// valid descriptor, nor a handle that a pipe or a process start returns.
inline constexpr Handle kNoHandle = -1;

// ---- Pipes ----------------------------------------------------------------

// Makes an anonymous pipe with the system's default buffer. Neither end is
// passed on to children by default: a child receives only the ends that are
// named as its standard streams when it is started. On failure both ends are
// left as kNoHandle.
[[nodiscard]] bool makePipe(Handle& readEnd, Handle& writeEnd);

// Reads at most `capacity` bytes, blocking until at least one byte, the end
// of data or an error comes. Returns false on failure. A pipe whose writers
// have all gone counts as a failure (a broken pipe), so that a reader sees
// the same on every system. A true result with `bytesRead` 0 is an end of
// data that the handle reports as success (a file at its end, for one).
[[nodiscard]] bool readBytes(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesRead);

// Hands `size` bytes to the system in one call (a size of 0 makes an empty
// write) and returns whether the call succeeded; a short count is not
// examined. A write into a pipe without readers fails; it never ends the
// calling process.
[[nodiscard]] bool writeBytes(Handle handle, const void* data, std::size_t size);

// What a look into a pipe found.
enum class PipeLook {
  Bytes,    // bytes wait: `bytesCopied` of them were copied
  Nothing,  // nothing waits yet, and a writer is still there
  End,      // nothing waits, and every writer has gone
  Refused,  // the system cannot look into this handle (not a pipe, among others)
};

// Copies up to `capacity` of the bytes waiting in a pipe into `buffer`
// without taking them: a later read still gets them. Does not wait. It lets
// a reader find a line's end and take exactly the line, leaving what
// follows in the pipe, with a few calls instead of one per byte.
[[nodiscard]] PipeLook peekPipe(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesCopied);

// The same look, waiting while nothing waits and a writer is there, where
// the system can wait for a pipe (Linux): there it never gives Nothing. On
// Windows it does not wait, as peekPipe; the caller's blocking read then
// waits for the next byte.
[[nodiscard]] PipeLook peekPipeWaiting(Handle handle, void* buffer, std::size_t capacity,
                                       std::size_t& bytesCopied);

// Closes a handle; kNoHandle is ignored and a failure is not reported.
void closeHandle(Handle handle);

// ---- Failures -------------------------------------------------------------

// The steps of the layer's work. A failure names the step that the system
// refused; a test can make some of them fail (injectFailure).
enum class Step {
  FindProgram,       // looking the program up; also a start with no program named
  OpenStream,        // opening a file, or the null device, for a standard stream
  Start,             // making the child process (its pipes, fork, CreateProcess)
  ResetSignals,      // Linux, in the child: its signals back to their defaults
  TieToStarter,      // Linux, in the child: set to end when its starter ends
  PlaceStreams,      // Linux, in the child: its standard streams put in place
  EnterFolder,       // Linux, in the child: its current folder entered
  CloseDescriptors,  // Linux, in the child: the caller's other descriptors closed
  AskToBeHeld,       // Linux, in the child: its request to be traced, which holds it
  LoadProgram,       // the program loaded in the child (execve)
  HoldLoaded,        // Linux: the traced child held before its first instruction
  TrackTree,         // the means of ending the child's whole tree made ready
  Resume,            // a suspended child let go
  Wait,              // the wait for the child's end
  EndTree,           // the processes of the child's tree ended
};

// Why a process operation failed. Callers decide on the fields, never on
// the message's text.
struct Failure {
  Step step = Step::Start;
  // The system's error code (an errno value on POSIX, a GetLastError value
  // on Windows), or 0 where the system gave none.
  int systemError = 0;
  // True when the program itself cannot be run: it is missing, not a
  // regular file, not executable or not a program the system can load.
  // That is the fault of whoever named it. Any other failure (out of
  // processes or memory, a refused resume, a failed wait, a folder or a
  // file that cannot be opened) is a failure of the judging machinery.
  bool programCannotRun = false;
  // The step, what it concerned and the system's own message, built from
  // them as one line for standard error:
  // `cannot start "./prog": No such file or directory`.
  std::string message;
};

// ---- Processes ------------------------------------------------------------

// A started child.
struct Process {
  // The pid on POSIX, the process handle on Windows.
  Handle process = kNoHandle;
  // Windows: the primary thread's handle. Unused on Linux.
  Handle thread = kNoHandle;
  // Linux: the write end of the gate on which a child started suspended
  // without tracing waits until resume; kNoHandle for a child held by
  // tracing or not suspended. Unused on Windows.
  Handle gate = kNoHandle;
};

// Where one standard stream of a child comes from.
struct Stream {
  enum class Source {
    Caller,   // the caller's own stream of that kind
    None,     // nothing: reads see an end of data, writes are discarded
    PipeEnd,  // `handle`, normally one end of a pipe from makePipe
    File,     // `path`: read for input; created or emptied for output
  };
  Source source = Source::Caller;
  Handle handle = kNoHandle;
  std::string path;

  static Stream caller() { return {}; }
  static Stream none() { return {Source::None, kNoHandle, {}}; }
  static Stream pipeEnd(Handle end) { return {Source::PipeEnd, end, {}}; }
  static Stream file(std::string path) { return {Source::File, kNoHandle, std::move(path)}; }
};

// What to start and how.
struct StartRequest {
  // The program and its arguments. Give either `arguments` (the program is
  // arguments[0]) or a `commandLine`, which is split into arguments by the
  // Windows command-line rules (see command_line.h). No shell is involved.
  // A program name without a folder is looked up along PATH on POSIX
  // systems (by findProgram, program_lookup.h); on Windows the system's own
  // search order applies.
  std::vector<std::string> arguments;
  std::string commandLine;

  // The child's current folder; empty: the caller's.
  std::string folder;

  Stream input, output, error;

  // Started suspended: when start returns, the program has been found and
  // loaded, but none of its code has run until resume.
  bool suspended = false;

  // The child's whole tree (everything it starts, directly or not, even a
  // process that leaves its parent or its session) can be ended by
  // terminateTree.
  bool trackTree = false;
};

// Starts a child. It gets exactly the requested standard streams and no
// other handle of the caller, runs in the caller's environment, and is ended
// by the system when its starter ends (on Linux: when the thread that
// started it ends, so start children from a thread that outlives them).
// Returns false, with nothing left running, when the child cannot be
// started; a program that cannot be run is known when this returns. A
// refusal for a momentary shortage of the system (of processes or memory,
// as on a loaded judging machine) is tried again kStartRetries times, after
// pauses of kFirstRetryPauseMs, then twice and four times that.
[[nodiscard]] bool start(const StartRequest& request, Process& child, Failure& failure);

// Lets a child that was started suspended run.
[[nodiscard]] bool resume(Process& child, Failure& failure);

// Raise the scheduling priority of the caller or of a child. A refusal (for
// want of rights) changes nothing and is not reported.
void raiseOwnPriority();
void raisePriority(const Process& child);

// A millisecond tick counter from an arbitrary start, wrapping modulo 2^32.
// It never goes backwards when the wall clock is set.
std::uint32_t tickMilliseconds();

inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

enum class WaitResult { Ended, TimedOut, Failed };

// Waits for the child to end, at most `timeoutMs` milliseconds (any value
// up to 2^32 - 2), or without limit for kWaitForever. A run is over when
// the child's process ends (on Windows: its primary thread). The child is
// not released by the wait. Failed (with `failure` filled in) when the
// system cannot wait; that is never taken for an end.
[[nodiscard]] WaitResult waitForExit(const Process& child, std::uint32_t timeoutMs, Failure& failure);

// The exit code of a child that has ended, before it is released; empty
// when it still runs or (on POSIX) was ended by a signal.
[[nodiscard]] std::optional<int> exitCode(const Process& child);

// Ends the child at once, with `exitCode` where the system lets one be set
// (on POSIX it is killed), and waits until it is gone (on POSIX it is
// reaped). Processes that it started are left alone.
void terminate(Process& child, unsigned exitCode);

// Ends a child started with trackTree, whether it still runs or has ended,
// and every process of its tree, and waits until all of them are gone. The
// child itself is ended first. Returns false, with `failure` filled in,
// when some process of the tree could not be ended.
[[nodiscard]] bool terminateTree(Process& child, unsigned exitCode, Failure& failure);

// Closes what the caller still holds of a child. A child that has ended is
// released for good (on POSIX it is reaped); one that still runs goes on
// running. The child is set to empty handles.
void release(Process& child);

inline constexpr int kStartRetries = 3;
inline constexpr int kFirstRetryPauseMs = 10;

// ---- Fault injection, for tests -------------------------------------------

// Makes the next call of `step` in this process fail as though the system
// had refused it with its error code `systemError` (an errno value on
// POSIX, a GetLastError value on Windows); 0 takes back what is waiting.
// The steps that can be made to fail are Start, TrackTree, Resume and Wait.
// For Start, the next attempt fails: a refusal that is tried again then
// meets the system itself.
void injectFailure(Step step, int systemError);

}  // namespace platform
