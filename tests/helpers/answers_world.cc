// Answers the first line with "world", then waits for input that never
// comes (until it is ended from outside or its input closes).
#include <iostream>
#include <string>

int main() {
  std::string line;
  std::getline(std::cin, line);
  std::cout << "world\n" << std::flush;
  while (std::getline(std::cin, line)) {
  }
}
