// Ignores the polite request to end (SIGTERM), answers one line with
// "ignoring", and waits a minute, far past any test.
#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>

int main() {
  std::signal(SIGTERM, SIG_IGN);
  std::string line;
  std::getline(std::cin, line);
  std::cout << "ignoring\n" << std::flush;
  std::this_thread::sleep_for(std::chrono::seconds(60));
}
