// Answers every line that it reads with one short line, until its input
// ends. The other side of the ping-pong pair.
#include <cstdio>

int main() {
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    std::fputs("1\n", stdout);
    std::fflush(stdout);
  }
  return 0;
}
