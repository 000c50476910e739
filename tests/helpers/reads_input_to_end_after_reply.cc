// Says "hello" and reads one reply line, as many times as its argument says
// (once without one); then reads its input to the end, as a program does
// that waits to see the end of the dialogue, and ends with status 0.
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  const int exchanges = argc > 1 ? std::atoi(argv[1]) : 1;
  std::string line;
  for (int i = 0; i < exchanges && std::cin; ++i) {
    std::cout << "hello\n" << std::flush;
    std::getline(std::cin, line);
  }
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
