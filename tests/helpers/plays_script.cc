// A scripted contestant: writes the lines of the file named by its argument
// one per turn, reading one reply line after each, then ends.
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ifstream script(argv[1]);
  std::string line, reply;
  while (std::getline(script, line)) {
    std::cout << line << '\n' << std::flush;
    if (!std::getline(std::cin, reply)) return 1;
  }
}
