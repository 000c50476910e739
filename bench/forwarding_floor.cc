// The floor under any line relay on this machine: two children, their
// output passed across in turns by one read and one write each, with the
// relay's own spin (LookSpin, one per child) before a blocking read. It
// does not look for line ends, so it may take a later line early, and with
// --transcript it also writes each piece it passes to logfile.log. The
// benchmark times it beside the relay to show how much of the relay's cost
// is the system's own.
//
//   forwarding_floor [--transcript] COMMAND1 COMMAND2
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "look_spin.h"
#include "process.h"

namespace {

// Reads what is waiting, trying without waiting within the spin first.
ssize_t readSoon(int fd, char* buffer, std::size_t size, relay::LookSpin& spin) {
  ssize_t n = -1;
  if (spin.spin([&] {
        n = read(fd, buffer, size);
        return n >= 0 || errno != EAGAIN;
      })) {
    return n;
  }
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  n = read(fd, buffer, size);
  fcntl(fd, F_SETFL, flags);
  return n;
}

bool pass(int from, int to, const char* mark, int transcript, relay::LookSpin& spin) {
  char buffer[4096 + 8];
  std::size_t markLength = std::strlen(mark);
  std::memcpy(buffer, mark, markLength);
  ssize_t n = readSoon(from, buffer + markLength, 4096, spin);
  if (n <= 0) return false;
  if (transcript >= 0 && write(transcript, buffer, markLength + n) < 0) return false;
  return write(to, buffer + markLength, n) == n;
}

platform::Process startChild(const std::string& command, platform::Handle input,
                             platform::Handle output) {
  platform::StartRequest request;
  request.commandLine = command;
  request.input = platform::Stream::pipeEnd(input);
  request.output = platform::Stream::pipeEnd(output);
  platform::Process child;
  platform::Failure failure;
  if (!platform::start(request, child, failure)) {
    std::fprintf(stderr, "forwarding_floor: %s\n", failure.message.c_str());
    std::_Exit(2);
  }
  platform::closeHandle(input);
  platform::closeHandle(output);
  return child;
}

}  // namespace

int main(int argc, char** argv) {
  bool withTranscript = argc == 4 && std::strcmp(argv[1], "--transcript") == 0;
  if (argc != 3 && !withTranscript) {
    std::fprintf(stderr, "usage: forwarding_floor [--transcript] COMMAND1 COMMAND2\n");
    return 2;
  }
  int transcript = withTranscript ? open("logfile.log", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
  platform::Handle out1[2], in1[2], out2[2], in2[2];
  for (platform::Handle* pipe : {out1, in1, out2, in2}) {
    if (!platform::makePipe(pipe[0], pipe[1])) return 2;
  }
  platform::Process child1 = startChild(argv[argc - 2], in1[0], out1[1]);
  platform::Process child2 = startChild(argv[argc - 1], in2[0], out2[1]);
  int from1 = static_cast<int>(out1[0]), from2 = static_cast<int>(out2[0]);
  fcntl(from1, F_SETFL, O_NONBLOCK);
  fcntl(from2, F_SETFL, O_NONBLOCK);
  relay::LookSpin spin1, spin2;
  while (pass(from1, static_cast<int>(in2[1]), "1: ", transcript, spin1) &&
         pass(from2, static_cast<int>(in1[1]), "2: ", transcript, spin2)) {
  }
  platform::terminate(child1, 0);
  platform::terminate(child2, 0);
  return 0;
}
