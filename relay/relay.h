// The relay: runs two command lines as children and passes their output
// lines across in strict turns, child 1 first, with a transcript.
#pragma once

#include <string>

#include "pipe_channel.h"
#include "process.h"

namespace relay {

inline constexpr char kTranscriptName[] = "logfile.log";

// How a run of the relay ended.
struct RunOutcome {
  enum class End {
    Relayed,           // the children ran and the transcript has its end entry
    ProgramCannotRun,  // a child's program cannot be run ("CreateProcess error")
    JudgeFailure,      // the relay's own machinery failed: a pipe, a start the system refused
  };
  End end = End::Relayed;
  std::string cause;  // for the last two: the cause, for standard error
};

// The whole program: checks the arguments, runs the relay and returns the
// exit status: 0 after a run; 1 for "no args" and "CreateProcess error"
// (the latter with the cause on standard error); herdkit::kExitJudgeFailure
// for a failure of the machinery, with the cause on standard error.
int relayMain(int argc, char** argv);

// Makes the pipes, opens the transcript, starts both children and relays
// until a read from or a write to a child fails; then writes the end entry
// and ends both children. When a pipe cannot be made nothing has started
// and the transcript is not touched; when a child cannot be started the
// transcript stays empty and a child already started is ended.
[[nodiscard]] RunOutcome runRelay(const std::string& commandLine1, const std::string& commandLine2,
                                  const std::string& transcriptName);

// Starts one child whose standard input is the read end of `input` and
// whose standard output and error are the write end of `output`; the relay
// then closes those two ends, so that only the child holds them. The child
// dies with the relay. On failure nothing is started and `failure` says why.
[[nodiscard]] bool startChild(const std::string& commandLine, PipeChannel& output, PipeChannel& input,
                              platform::Process& child, platform::Failure& failure);

}  // namespace relay
