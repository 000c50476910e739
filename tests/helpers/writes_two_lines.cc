// Writes two lines in one go, then reads two replies.
#include <cstdio>
#include <iostream>
#include <string>

int main() {
  std::fputs("one\ntwo\n", stdout);
  std::fflush(stdout);
  std::string reply;
  std::getline(std::cin, reply);
  std::getline(std::cin, reply);
}
