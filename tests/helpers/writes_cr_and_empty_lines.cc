// Writes, one per turn, a line ended by CR LF, a line with a CR inside it,
// an empty line ended by CR LF and an empty line ended by LF alone.
#include <cstdio>
#include <iostream>
#include <string>

int main() {
  const char* lines[] = {"first\r\n", "mid\rdle\r\n", "\r\n", "\n"};
  std::string reply;
  for (const char* line : lines) {
    std::fputs(line, stdout);
    std::fflush(stdout);
    if (!std::getline(std::cin, reply)) return 1;
  }
}
