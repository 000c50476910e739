// Closes its standard input at once, then says so in a line and waits a
// minute, far past any test, for whoever ends it.
#include <chrono>
#include <cstdio>
#include <thread>

int main() {
  std::fclose(stdin);
  std::fputs("closed\n", stdout);
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(60));
}
