#include "relay.h"

#include <cstdio>
#include <cstdlib>
#include <new>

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

}  // namespace

[[noreturn]] void fatal(const char* message) {
  std::printf("%s\n", message);
  std::exit(1);
}

[[noreturn]] void judgeFailure(const std::string& cause) {
  std::fflush(stdout);
  std::fprintf(stderr, "relay: %s\n", cause.c_str());
  std::exit(kJudgeFailureStatus);
}

platform::Process startChild(const std::string& commandLine, PipeChannel& output,
                             PipeChannel& input) {
  platform::StartRequest request;
  request.commandLine = commandLine;
  request.input = platform::Stream::pipeEnd(input.readHandle());
  request.output = platform::Stream::pipeEnd(output.writeHandle());
  request.error = platform::Stream::pipeEnd(output.writeHandle());
  platform::Process child;
  platform::Failure failure;
  if (!platform::start(request, child, failure)) {
    if (!failure.programCannotRun) judgeFailure(failure.message);
    std::fprintf(stderr, "relay: %s\n", failure.message.c_str());
    fatal(kCannotRunChild);
  }
  // Only the child holds its side now, so that its end breaks both pipes.
  output.closeWrite();
  input.closeRead();
  return child;
}

void runRelay(const std::string& commandLine1, const std::string& commandLine2,
              const std::string& transcriptName) {
  PipeChannel output1, input1, output2, input2;
  Transcript transcript(transcriptName);
  platform::Process child1 = startChild(commandLine1, output1, input1);
  platform::Process child2 = startChild(commandLine2, output2, input2);

  std::string line;
  int failed = 0;
  while (failed == 0) {
    failed = passLine(1, output1, input2, line, transcript);
    if (failed == 0) failed = passLine(2, output2, input1, line, transcript);
  }
  transcript.record(endEntry(failed), "\n");

  // Both children are ended before the relay closes its ends of their
  // pipes: once one side has failed, the other is not left to run on.
  platform::terminate(child1, 0);
  platform::terminate(child2, 0);
  platform::release(child1);
  platform::release(child2);
  transcript.close();
}

int relayMain(int argc, char** argv) {
  if (argc < 3) fatal("no args");
  try {
    runRelay(argv[1], argv[2], kTranscriptName);
  } catch (const PipeChannel::CreateError& error) {
    std::fprintf(stderr, "relay: %s\n", error.what());
    return kJudgeFailureStatus;
  }
  return 0;
}

}  // namespace relay
