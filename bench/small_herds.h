// The small herds of the benchmarks of a contest, as most of a contest's
// are: 10 to 50 cows, 3 to 8 attributes, the same on every run.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "herd_generator.h"

namespace bench {

// Writes `count` herds into `folder` (made) as herd-01.in, herd-02.in, ...;
// their paths in that order.
inline std::vector<std::string> writeSmallHerds(const std::filesystem::path& folder, int count) {
  std::filesystem::create_directories(folder);
  herdgen::Random random(2024);
  std::vector<std::string> herds;
  for (int h = 1; h <= count; ++h) {
    const herdgen::HerdShape shape = herdgen::pickShape({10, 50}, {3, 8}, {3, 3}, random);
    const std::string number = std::to_string(h);
    const auto file = folder / ("herd-" + std::string(number.size() < 2 ? 1 : 0, '0') + number + ".in");
    std::ofstream(file, std::ios::binary) << herdgen::generateHerd(shape, random);
    herds.push_back(file.string());
  }
  return herds;
}

}  // namespace bench
