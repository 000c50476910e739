// Answers each line it reads with the same line in which every CR byte is
// shown as <CR> and every NUL byte as <NUL>, so that what it received can
// be seen in a transcript.
#include <iostream>
#include <string>

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::string shown;
    for (char c : line) {
      if (c == '\r') shown += "<CR>";
      else if (c == '\0') shown += "<NUL>";
      else shown += c;
    }
    std::cout << shown << '\n' << std::flush;
  }
}
