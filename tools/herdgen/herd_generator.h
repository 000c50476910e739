// Random herds of pairwise different cows, reproducible from a seed on any
// platform (the generator and the shuffle are our own, not the library's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace herdgen {

// An inclusive range of counts; a single number is a range of one.
struct Range {
  int low = 0;
  int high = 0;
};

// Parses "N" or "A-B"; throws std::invalid_argument with a message.
Range parseRange(const std::string& text, const std::string& option);

struct HerdShape {
  int cows = 0;
  int attributes = 0;
  int values = 3;  // the first `values` of X, Y, Z are used
};

// Number of different cows that `shape` allows, capped to stay small.
int distinctCows(int attributes, int values);

// Throws std::invalid_argument when the shape is out of bounds or asks for
// more cows than there are different value combinations.
void checkShape(const HerdShape& shape);

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // Uniform in [0, bound), bound > 0.
  std::uint64_t below(std::uint64_t bound);
  int between(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }

 private:
  std::uint64_t state_;
};

// The text of a herd file: "cows attributes", then one cow per line.
std::string generateHerd(const HerdShape& shape, Random& random);

// Picks a shape within the ranges that can hold its cows; throws
// std::invalid_argument when no shape in the ranges can.
HerdShape pickShape(const Range& cows, const Range& attributes, const Range& values, Random& random);

}  // namespace herdgen
