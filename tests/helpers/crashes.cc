// Ends at once by a crash.
#include <cstdlib>

int main() { std::abort(); }
