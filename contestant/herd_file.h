// The herd as a contestant sees it: the cows' attribute values, read from a
// herd file ("cows attributes" and then the values X, Y or Z, separated by
// any white space).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace contestant {

inline constexpr int kMaxCows = 50;
inline constexpr int kMaxAttributes = 8;

// A value of an attribute: 0 for X, 1 for Y, 2 for Z.
using Cow = std::array<std::uint8_t, kMaxAttributes>;

struct Herd {
  int attributes = 0;
  std::vector<Cow> cows;  // cow number n is cows[n - 1]
};

// Reads a herd; throws std::runtime_error with a message that says what is
// wrong and where (counts out of range, a missing or bad value, two cows
// alike). `name` is used in the messages.
Herd readHerd(std::istream& in, const std::string& name);
Herd loadHerd(const std::filesystem::path& file);

}  // namespace contestant
