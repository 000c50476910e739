// Writes a line that holds a NUL byte, then waits for a reply.
#include <cstdio>
#include <iostream>
#include <string>

int main() {
  std::fwrite("a\0b\n", 1, 4, stdout);
  std::fflush(stdout);
  std::string reply;
  std::getline(std::cin, reply);
}
