// Writes a line without a line feed and ends.
#include <cstdio>

int main() { std::fputs("partial", stdout); }
