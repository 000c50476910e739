// Sends a line, waits for one line back, and does so as many times as its
// first argument says (1 without one); then ends. The second argument, if
// given, is the length of the line sent (6 without one). One side of the
// ping-pong pair that the relay benchmark times.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  long rounds = argc > 1 ? std::atol(argv[1]) : 1;
  long length = argc > 2 ? std::atol(argv[2]) : 6;
  std::string sent = "Q 1 X";
  if (length > 1) sent.resize(static_cast<std::size_t>(length - 1), 'X');
  sent += '\n';
  char line[256];
  for (long i = 0; i < rounds; ++i) {
    std::fputs(sent.c_str(), stdout);
    std::fflush(stdout);
    if (std::fgets(line, sizeof line, stdin) == nullptr) return 1;
  }
  return 0;
}
