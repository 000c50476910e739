// Writes "hello", waits for one reply line, and ends.
#include <iostream>
#include <string>

int main() {
  std::cout << "hello\n" << std::flush;
  std::string reply;
  std::getline(std::cin, reply);
}
