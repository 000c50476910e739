// Sleeps 200 milliseconds and ends: the child whose time the runner
// benchmark compares with what the runner reports.
#include <chrono>
#include <thread>

int main() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }
