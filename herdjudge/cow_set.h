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

// The number of cows in a word. The search counts both sides of every
// question that it tries, so this is on its hottest path. A population
// count, adding bits in pairs, then fours, then bytes, gives the same
// number as adding up the 4-bit groups through a table of their bit counts,
// in a few steps without a branch. (std::popcount would do the same, but
// without a popcount instruction in the target some compilers make it a
// call into their runtime.)
inline int countWord(std::uint32_t word) {
  word = word - ((word >> 1) & 0x55555555u);
  word = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
  word = (word + (word >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((word * 0x01010101u) >> 24);
}

inline int countCows(CowSet s) { return countWord(s.low) + countWord(s.high); }

// The whole herd of `cowCount` cows: cows 1 to cowCount.
inline CowSet wholeHerd(int cowCount) {
  CowSet all;
  for (int i = 0; i < cowCount; ++i) all = all | singleCow(i);
  return all;
}

}  // namespace herdjudge
