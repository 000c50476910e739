/*
 * Builds random herd files of pairwise different cows and checks the counts asked for. pickShape
 * chooses an (attributes, values) pair that can hold at least the fewest cows asked for, then a
 * cow count that the pair can hold. generateHerd checks the shape, shuffles the start of the list
 * of all value combinations, and writes each chosen combination as a line of X, Y and Z letters.
 * Every draw goes through one Random, so the same seed and the same calls give the same text.
 */
#include "herd_generator.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace herdgen {
namespace {

// Shared by checkShape and pickShape, so a picked shape always passes checkShape.
constexpr int kMinCows = 2, kMaxCows = 50, kMaxAttributes = 8;

// from_chars must consume the whole text: "1e3" stops at 'e' and is refused. Empty text is refused
// explicitly.
int parseNumber(const std::string& text, const std::string& option) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) {
    throw std::invalid_argument(option + " wants a number or a range like 2-20, not \"" + text + "\"");
  }
  return value;
}

void checkBounds(const char* what, int value, int low, int high) {
  if (value < low || value > high) {
    throw std::invalid_argument(std::string("the number of ") + what + " must be between " +
                                std::to_string(low) + " and " + std::to_string(high) + ", not " +
                                std::to_string(value));
  }
}

}  // namespace

// The dash is searched for from index 1, so a leading minus belongs to the number: "-3" is a range
// of one, later refused by the bounds. "3-" fails on its empty second half, "2-3-4" fails because
// "3-4" is not wholly a number, and "5-2" runs backwards.
Range parseRange(const std::string& text, const std::string& option) {
  const auto dash = text.find('-', 1);
  if (dash == std::string::npos) {
    const int value = parseNumber(text, option);
    return {value, value};
  }
  Range range{parseNumber(text.substr(0, dash), option), parseNumber(text.substr(dash + 1), option)};
  if (range.low > range.high) {
    throw std::invalid_argument(option + " range \"" + text + "\" runs backwards");
  }
  return range;
}

// values to the power attributes, but the loop stops once the product passes kMaxCows, so it
// cannot overflow. For example (8, 3) goes 3, 9, 27, 81 and returns 81. Only the comparison with a
// cow count matters.
int distinctCows(int attributes, int values) {
  int combinations = 1;
  for (int a = 0; a < attributes && combinations <= kMaxCows; ++a) combinations *= values;
  return combinations;
}

// The bounds are checked first, so the combination count is only computed for at most 8 attributes
// and 3 values.
void checkShape(const HerdShape& shape) {
  checkBounds("cows", shape.cows, kMinCows, kMaxCows);
  checkBounds("attributes", shape.attributes, 1, kMaxAttributes);
  checkBounds("values used", shape.values, 1, 3);
  if (shape.cows > distinctCows(shape.attributes, shape.values)) {
    throw std::invalid_argument(
        std::to_string(shape.cows) + " cows cannot all be different: " +
        std::to_string(shape.attributes) + " attribute(s) with " + std::to_string(shape.values) +
        " value(s) give only " + std::to_string(distinctCows(shape.attributes, shape.values)) +
        " different cows");
  }
}

std::uint64_t Random::next() {
  // SplitMix64: small, well mixed, and the same on every platform.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// limit is the largest multiple of bound not above UINT64_MAX, so [0, limit) holds each remainder
// equally often. Draws at or above limit are thrown away and drawn again.
std::uint64_t Random::below(std::uint64_t bound) {
  // Rejects the top sliver so that every result is equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  for (;;) {
    const std::uint64_t value = next();
    if (value < limit) return value % bound;
  }
}

std::string generateHerd(const HerdShape& shape, Random& random) {
  checkShape(shape);
  // Every combination of the values, as a number in base `values`; the
  // first `cows` of a shuffle are the herd, so no two cows are alike.
  int combinations = 1;
  // The exact product, at most 3^8 = 6561 after checkShape, sizes the list of codes.
  for (int a = 0; a < shape.attributes; ++a) combinations *= shape.values;
  std::vector<int> codes(static_cast<std::size_t>(combinations));
  for (int i = 0; i < combinations; ++i) codes[i] = i;
  // This is a partial Fisher–Yates shuffle: position i takes a uniform pick from [i,
  // combinations), so only the first `cows` slots are shuffled, and they hold distinct codes.
  for (int i = 0; i < shape.cows; ++i) {
    const int j = i + static_cast<int>(random.below(static_cast<std::uint64_t>(combinations - i)));
    std::swap(codes[i], codes[j]);
  }
  std::string text = std::to_string(shape.cows) + " " + std::to_string(shape.attributes) + "\n";
  // Attribute a takes base-`values` digit a of the code, lowest digit first, mapped to X, Y, Z.
  // For example, with 3 values, code 5 gives 5 % 3 = 2 → Z, then 1 → Y, so the line is "Z Y".
  for (int i = 0; i < shape.cows; ++i) {
    int code = codes[i];
    for (int a = 0; a < shape.attributes; ++a) {
      if (a > 0) text += ' ';
      text += static_cast<char>('X' + code % shape.values);
      code /= shape.values;
    }
    text += '\n';
  }
  return text;
}

HerdShape pickShape(const Range& cows, const Range& attributes, const Range& values, Random& random) {
  checkBounds("cows", cows.low, kMinCows, kMaxCows);
  checkBounds("cows", cows.high, kMinCows, kMaxCows);
  checkBounds("attributes", attributes.low, 1, kMaxAttributes);
  checkBounds("attributes", attributes.high, 1, kMaxAttributes);
  checkBounds("values used", values.low, 1, 3);
  checkBounds("values used", values.high, 1, 3);
  // Both ends of every range are checked. A pair stays when it can hold cows.low. For cows 10–20,
  // attributes 1–3 and values 2–2, even 2^3 = 8 is too few, so roomy stays empty.
  std::vector<std::pair<int, int>> roomy;  // (attributes, values) that hold the fewest cows asked for
  for (int a = attributes.low; a <= attributes.high; ++a) {
    for (int v = values.low; v <= values.high; ++v) {
      if (distinctCows(a, v) >= cows.low) roomy.emplace_back(a, v);
    }
  }
  if (roomy.empty()) {
    throw std::invalid_argument(
        std::to_string(cows.low) + " cows cannot all be different with at most " +
        std::to_string(attributes.high) + " attribute(s) and " + std::to_string(values.high) +
        " value(s): there are only " + std::to_string(distinctCows(attributes.high, values.high)) +
        " different cows");
  }
  const auto [a, v] = roomy[random.below(roomy.size())];
  // The count is capped by what the chosen pair holds. For (4, 2) and cows 10–20, it is drawn from
  // 10–16.
  const int most = std::min(cows.high, distinctCows(a, v));
  return HerdShape{random.between(cows.low, most), a, v};
}

}  // namespace herdgen
