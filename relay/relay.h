// The relay: runs two command lines as children and passes their output
// lines across in strict turns, child 1 first, with a transcript.
#pragma once

#include <string>

#include "pipe_channel.h"
#include "process.h"

namespace relay {

inline constexpr char kTranscriptName[] = "logfile.log";

// The exit status of a failure of the relay's own machinery (a pipe that
// cannot be made, a child that cannot be started for the system's sake),
// which comes with one line on standard error that gives the cause.
inline constexpr int kJudgeFailureStatus = 2;

// The whole program: checks the arguments, runs the relay and returns the
// exit status (0 after a run; "no args" and "CreateProcess error" end the
// program with 1 from within, the latter with the cause on standard error;
// a failure of the machinery ends it with kJudgeFailureStatus).
int relayMain(int argc, char** argv);

// Makes the pipes, opens the transcript, starts both children and relays
// until a read from or a write to a child fails; then writes the end entry
// and ends both children. Throws PipeChannel::CreateError when a pipe
// cannot be made, before anything has started.
void runRelay(const std::string& commandLine1, const std::string& commandLine2,
              const std::string& transcriptName);

// Starts one child whose standard input is the read end of `input` and
// whose standard output and error are the write end of `output`; the relay
// then closes those two ends, so that only the child holds them. Ends the
// program with "CreateProcess error" when the program cannot be run, and
// as a failure of the machinery when the system refuses the start. The
// child dies with the relay.
platform::Process startChild(const std::string& commandLine, PipeChannel& output,
                             PipeChannel& input);

// Writes `message` and a line end on standard output and ends the program
// with status 1. Nothing of the run is cleaned up; a child already started
// ends with the relay.
[[noreturn]] void fatal(const char* message);

}  // namespace relay
