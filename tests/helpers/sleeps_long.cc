// Sleeps for a minute: far past any limit that a test sets.
#include <chrono>
#include <thread>

int main() { std::this_thread::sleep_for(std::chrono::seconds(60)); }
