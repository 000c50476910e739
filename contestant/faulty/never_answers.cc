// Never writes a line: the grader waits for it until the time limit.
#include <chrono>
#include <thread>

int main() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
