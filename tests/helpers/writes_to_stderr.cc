// Writes one line on standard error, then waits for a reply.
#include <cstdio>
#include <iostream>
#include <string>

int main() {
  std::fputs("on stderr\n", stderr);
  // The Windows C runtime buffers standard error when it is a pipe; the
  // line must be out before the wait for the reply.
  std::fflush(stderr);
  std::string reply;
  std::getline(std::cin, reply);
}
