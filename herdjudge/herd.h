// The herd: how many cows, how many attributes, and each cow's value (X, Y
// or Z) of each attribute, read from the herd file; and the answer masks
// built from it.
#pragma once

#include <array>
#include <string>

#include "cow_set.h"
#include "stream_interfaces.h"

namespace herdjudge {

inline constexpr int maxCows = 50;
inline constexpr int maxAttributes = 8;
inline constexpr int kMinCows = 2;

// Value numbers: X is 0, Y is 1, Z is 2. A value subset is a 3-bit set over
// X = 1, Y = 2, Z = 4.
struct Herd {
  int cowCount = 0;
  int attributeCount = 0;
  int values[maxCows][maxAttributes] = {};  // [cow index][attribute index]
};

// Entry [a][s]: the cows whose value of attribute index a lies in subset s.
// Rows from attributeCount on stay empty, so a question about an attribute
// that the herd lacks finds no cow on its yes side.
using AnswerMaskTable = std::array<std::array<CowSet, 8>, maxAttributes>;

struct HerdReading {
  bool ok = false;
  Herd herd;
  std::string error;  // what is wrong and where, when !ok
};

// Reads the counts and the values as white-space separated tokens and checks
// that the herd can be judged: 2 to 50 cows, 1 to 8 attributes, every value a
// word of one to three characters beginning with X, Y or Z, and no two cows
// alike in every attribute. Reading stops after the last value.
HerdReading readHerd(ByteSource& file);

AnswerMaskTable buildAnswerMasks(const Herd& herd);

// The herd as a contestant that reads it from its standard input receives
// it, before it asks anything: the cow count and the attribute count on one
// line, then one line per cow with its values as single letters (X, Y, Z)
// separated by blanks.
std::string herdAnnouncement(const Herd& herd);

// `text` with every byte outside printable ASCII shown as \xNN, cut after
// `limit` bytes, for quoting input in a one-line diagnostic.
std::string printable(const std::string& text, std::size_t limit = 40);

}  // namespace herdjudge
