// Writes line after line and never reads, until it is ended from outside.
#include <cstdio>

int main() {
  for (;;) {
    std::fputs("spam\n", stdout);
    std::fflush(stdout);
  }
}
