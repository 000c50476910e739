// Minimax search over the questions of the game: for a set of cows still
// possible, how many questions does the best strategy need in the worst case
// until one cow is left, and which question achieves that.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "herd_file.h"

namespace contestant {

// Bit n - 1 stands for cow number n.
using CowBits = std::uint64_t;

// These sources also ship as contest submissions, which some systems compile
// as C++17 (their compiler's default): hence no <bit>.
inline int countCows(CowBits cows) { return static_cast<int>(std::bitset<64>(cows).count()); }

// The number of the first cow of `cows`, which must hold one.
inline int firstCow(CowBits cows) {
  int cow = 1;
  for (; cow < 64 && (cows & 1) == 0; cows >>= 1) ++cow;
  return cow;
}

// Does the sought cow's value of `attribute` (0-based) lie in `values`
// (bit 0 X, bit 1 Y, bit 2 Z)?
struct Question {
  int attribute = 0;
  unsigned values = 0;
  bool operator==(const Question& other) const {
    return attribute == other.attribute && values == other.values;
  }
};

// The protocol line of a question, for instance "Q 2 X Z".
std::string questionLine(const Question& question);

class WorstCaseSearch {
 public:
  explicit WorstCaseSearch(const Herd& herd);

  CowBits wholeHerd() const { return wholeHerd_; }

  // The cows of `cows` that answer yes to `question`.
  CowBits yesSide(CowBits cows, const Question& question) const;

  // Worst-case number of questions to single out one cow of `cows`.
  int questionsNeeded(CowBits cows);

  // A question that splits `cows` and minimises the worst case; `cows` must
  // hold at least two cows.
  Question bestQuestion(CowBits cows);

 private:
  struct Choice {
    int worstCase;
    Question question;
  };
  Choice search(CowBits cows);

  int attributes_;
  CowBits wholeHerd_ = 0;
  // withValue_[a][v]: the cows whose attribute a has value v.
  std::vector<std::array<CowBits, 3>> withValue_;
  std::unordered_map<CowBits, int> memo_;
};

}  // namespace contestant
