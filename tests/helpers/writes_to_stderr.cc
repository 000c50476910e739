// Writes one line on standard error, then waits for a reply.
#include <cstdio>
#include <iostream>
#include <string>

int main() {
  std::fputs("on stderr\n", stderr);
  std::string reply;
  std::getline(std::cin, reply);
}
