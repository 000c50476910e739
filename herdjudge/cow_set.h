// A set of up to 64 cows held as two 32-bit words: the low word holds cows
// 1 to 32, the high word cows 33 to 64. Bit i stands for cow index i, that
// is cow number i + 1. Sets are combined word by word.
#pragma once

#include <cstdint>

namespace herdjudge {

struct CowSet {
  std::uint32_t low = 0;
  std::uint32_t high = 0;

  friend bool operator==(const CowSet&, const CowSet&) = default;
};

inline CowSet operator&(CowSet a, CowSet b) { return {a.low & b.low, a.high & b.high}; }
inline CowSet operator|(CowSet a, CowSet b) { return {a.low | b.low, a.high | b.high}; }
// The cows of `a` that are not in `b`.
inline CowSet andNot(CowSet a, CowSet b) { return {a.low & ~b.low, a.high & ~b.high}; }
inline bool isEmpty(CowSet s) { return s.low == 0 && s.high == 0; }

// The set of the one cow with the given index, 0 to 63.
inline CowSet singleCow(int index) {
  if (index < 32) return {std::uint32_t{1} << index, 0};
  return {0, std::uint32_t{1} << (index - 32)};
}

// Bit counts of the 4-bit values 0 to 15.
inline constexpr int kNibbleBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// Counts a word four bits at a time and stops as soon as the rest of it is
// zero; the search counts both sides of every question it tries, so this
// is on its hottest path.
inline int countWord(std::uint32_t word) {
  int count = 0;
  while (word != 0) {
    count += kNibbleBits[word & 0xF];
    word >>= 4;
  }
  return count;
}

inline int countCows(CowSet s) { return countWord(s.low) + countWord(s.high); }

// The whole herd of `cowCount` cows: cows 1 to cowCount.
inline CowSet wholeHerd(int cowCount) {
  CowSet all;
  for (int i = 0; i < cowCount; ++i) all = all | singleCow(i);
  return all;
}

}  // namespace herdjudge
