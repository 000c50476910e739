// Reads one line, answers it with two lines at once and ends without
// reading more: its second line is still unread when it has gone.
#include <iostream>
#include <string>

int main() {
  std::string line;
  std::getline(std::cin, line);
  std::cout << "one\ntwo\n" << std::flush;
}
