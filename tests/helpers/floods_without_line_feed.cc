// Writes 8 megabytes without a single line feed, then ends.
#include <cstdio>
#include <string>

constexpr int kBlocks = 128;  // of 64 KiB

int main() {
  const std::string block(64 * 1024, 'x');
  for (int i = 0; i < kBlocks; ++i) std::fwrite(block.data(), 1, block.size(), stdout);
  std::fflush(stdout);
}
