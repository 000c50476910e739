// One whole run of the grader: command line, herd, optimum, dialogue and
// verdict, over byte sources and text sinks that the caller binds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grader_state.h"
#include "stream_interfaces.h"

namespace herdjudge {

inline constexpr const char* kDefaultHerdFile = "guess.in";
inline constexpr const char* kResultFile = "result.txt";

struct CommandLine {
  bool verbose = false;
  std::string herdFile = kDefaultHerdFile;
};

// [ "-v" ] [ herd file ]: only the first argument is tested for "-v", and
// arguments after the herd file are ignored.
CommandLine parseCommandLine(const std::vector<std::string>& args);

struct GraderIo {
  ByteSource& input;    // the contestant's lines
  TextSink& output;     // replies and traces
  TextSink& result;     // the verdict, already created and empty
  TextSink& errors;     // the diagnostic of a stop on the judge's side
  // Opens a herd file for reading, or gives nothing when it cannot.
  std::function<std::unique_ptr<ByteSource>(const std::string&)> openHerd;
};

// Runs the grader with the arguments after the program name and returns the
// exit status. A stop on the judge's side writes one diagnostic line to
// `errors`, nothing more to `output` and nothing to `result`.
int runGrader(const std::vector<std::string>& args, GraderIo& io);
// The same over a state that the caller can inspect afterwards.
int runGrader(const std::vector<std::string>& args, GraderIo& io, GraderState& state);

}  // namespace herdjudge
