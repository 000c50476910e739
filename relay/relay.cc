#include "relay.h"

#include <cstdio>
#include <new>

#include "end_watch.h"
#include "exit_status.h"
#include "relay_output.h"

namespace relay {
namespace {

// The transcript file: one entry per text line, each flushed as soon as it
// is written, so that a relay killed from outside (by a time limit, say)
// leaves every entry so far in the file. A file that cannot be opened
// leaves the relay without a transcript; that is not reported.
class Transcript {
 public:
  explicit Transcript(const std::string& name) : file_(std::fopen(name.c_str(), "w")) {}
  ~Transcript() { close(); }
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Writes `mark` followed by `text` (which ends in "\n"), NUL bytes
  // included, in one write where memory allows.
  void record(const char* mark, const std::string& text) {
    if (!file_) return;
    try {
      std::string entry = mark + text;
      std::fwrite(entry.data(), 1, entry.size(), file_);
    } catch (const std::bad_alloc&) {
      std::fputs(mark, file_);
      std::fwrite(text.data(), 1, text.size(), file_);
    }
    std::fflush(file_);
  }

  void close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }

 private:
  std::FILE* file_;
};

// One turn: a line from one child to the other. Returns the number of the
// child whose pipe failed, or 0 when the line went across.
int passLine(int from, PipeChannel& source, PipeChannel& target, std::string& line,
             Transcript& transcript) {
  int to = from == 1 ? 2 : 1;
  if (!source.readLine(line, '\n')) return from;
  line += '\n';
  // The entry comes before the write, so that a line that fails to reach
  // the other child still stands in the transcript.
  transcript.record(lineMark(from), line);
  if (!target.write(line)) return to;
  return 0;
}

// The outcome of a child that could not be started.
RunOutcome notStarted(const platform::Failure& failure) {
  return {failure.programCannotRun ? RunOutcome::End::ProgramCannotRun : RunOutcome::End::JudgeFailure,
          failure.message};
}

// Strict turns until a read or a write fails; gives the end entry's child.
int relayTurns(PipeChannel& output1, PipeChannel& input1, PipeChannel& output2, PipeChannel& input2,
               const platform::Process& child2, Transcript& transcript) {
  // While the relay waits for child 1's line, child 2's end closes child
  // 1's input.
  EndWatch watch(output2, input1, child2);
  output1.observeWaits(&watch);
  std::string line;
  int failed = 0;
  while (failed == 0) {
    failed = passLine(1, output1, input2, line, transcript);
    if (failed == 0) failed = passLine(2, output2, input1, line, transcript);
  }
  output1.observeWaits(nullptr);
  return failed;
}

}  // namespace

bool startChild(const std::string& commandLine, PipeChannel& output, PipeChannel& input,
                platform::Process& child, platform::Failure& failure) {
  platform::StartRequest request;
  request.commandLine = commandLine;
  request.input = platform::Stream::pipeEnd(input.readHandle());
  request.output = platform::Stream::pipeEnd(output.writeHandle());
  request.error = platform::Stream::pipeEnd(output.writeHandle());
  if (!platform::start(request, child, failure)) return false;
  // Only the child holds its side now, so that its end breaks both pipes.
  output.closeWrite();
  input.closeRead();
  return true;
}

RunOutcome runRelay(const std::string& commandLine1, const std::string& commandLine2,
                    const std::string& transcriptName) {
  try {
    PipeChannel output1, input1, output2, input2;
    Transcript transcript(transcriptName);
    platform::Process child1, child2;
    platform::Failure failure;
    if (!startChild(commandLine1, output1, input1, child1, failure)) return notStarted(failure);
    if (!startChild(commandLine2, output2, input2, child2, failure)) {
      platform::terminate(child1, 0);
      return notStarted(failure);
    }

    int failed = relayTurns(output1, input1, output2, input2, child2, transcript);
    transcript.record(endEntry(failed), "\n");

    // Both children are ended before the relay closes its ends of their
    // pipes: once one side has failed, the other is not left to run on.
    platform::terminate(child1, 0);
    platform::terminate(child2, 0);
    platform::release(child1);
    platform::release(child2);
    transcript.close();
    return {};
  } catch (const PipeChannel::CreateError& error) {
    return {RunOutcome::End::JudgeFailure, error.what()};
  }
}

int relayMain(int argc, char** argv) {
  if (argc < 3) {
    std::printf("no args\n");
    return 1;
  }
  const RunOutcome outcome = runRelay(argv[1], argv[2], kTranscriptName);
  switch (outcome.end) {
    case RunOutcome::End::Relayed: return 0;
    case RunOutcome::End::ProgramCannotRun:
      std::fprintf(stderr, "relay: %s\n", outcome.cause.c_str());
      std::printf("%s\n", kCannotRunChild);
      return 1;
    case RunOutcome::End::JudgeFailure: break;
  }
  std::fprintf(stderr, "relay: %s\n", outcome.cause.c_str());
  return herdkit::kExitJudgeFailure;
}

}  // namespace relay
