#include "search.h"

#include <bit>
#include <utility>

namespace herdjudge {

// A set's cows fill the key's bits; counts, below 50, fit the bounds' bits.
static_assert(maxCows <= 50, "a set of cows must fit the key of a memo entry");

MemoTable::MemoTable() : slots_(kFirstSlots, 0) {}

std::size_t MemoTable::slotOf(std::uint64_t key) const {
  // Fibonacci hashing: the top bits of the product index the table.
  int bits = std::countr_zero(slots_.size());
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

bool MemoTable::find(CowSet set, Bounds& bounds) const {
  constexpr std::uint64_t boundMask = (std::uint64_t{1} << kBoundBits) - 1;
  std::uint64_t key = keyOf(set);
  std::size_t last = slots_.size() - 1;
  for (std::size_t i = slotOf(key);; i = (i + 1) & last) {
    std::uint64_t entry = slots_[i];
    if (entry == 0) return false;
    if ((entry & kKeyMask) == key) {
      bounds.lower = static_cast<int>(entry >> kKeyBits & boundMask);
      bounds.upper = static_cast<int>(entry >> (kKeyBits + kBoundBits));
      return true;
    }
  }
}

void MemoTable::store(CowSet set, Bounds bounds) {
  std::uint64_t key = keyOf(set);
  std::uint64_t entry = key | std::uint64_t(bounds.lower) << kKeyBits |
                        std::uint64_t(bounds.upper) << (kKeyBits + kBoundBits);
  for (;;) {
    std::size_t last = slots_.size() - 1;
    std::size_t i = slotOf(key);
    while (slots_[i] != 0 && (slots_[i] & kKeyMask) != key) i = (i + 1) & last;
    if (slots_[i] != 0) {
      slots_[i] = entry;
      return;
    }
    // A new set: keep the table at most half full, so that probes stay short.
    if (2 * (entries_ + 1) > slots_.size()) {
      grow();
      continue;
    }
    slots_[i] = entry;
    ++entries_;
    return;
  }
}

void MemoTable::grow() {
  std::vector<std::uint64_t> old(2 * slots_.size(), 0);
  old.swap(slots_);
  std::size_t last = slots_.size() - 1;
  for (std::uint64_t entry : old) {
    if (entry == 0) continue;
    std::size_t i = slotOf(entry & kKeyMask);
    while (slots_[i] != 0) i = (i + 1) & last;
    slots_[i] = entry;
  }
}

QuestionSearch::QuestionSearch(const AnswerMaskTable& masks, int attributeCount)
    : masks_(masks), attributeCount_(attributeCount) {}

int QuestionSearch::questionsLeft(CowSet set) {
  if (set.high >> (maxCows - 32) != 0)
    throw std::invalid_argument("a set of cows beyond the largest herd");
  int cows = countCows(set);
  if (cows <= 3) return cows - 1;
  return count(set, cows);
}

int QuestionSearch::optimum(CowSet herd) {
  Split splits[kMaxSplits];
  int cows = countCows(herd);
  splitsOf(herd, cows, cows, splits);  // throws when no question splits the herd
  return questionsLeft(herd);
}

MemoTable::Bounds QuestionSearch::boundsOf(CowSet set, int cows) const {
  MemoTable::Bounds bounds;
  if (memo_.find(set, bounds)) return bounds;
  // k questions tell at most 2^k cows apart; and a question that splits
  // off one cow at a time needs one question fewer than there are cows.
  return {static_cast<int>(std::bit_width(static_cast<unsigned>(cows - 1))), cows - 1};
}

int QuestionSearch::count(CowSet set, int cows) {
  MemoTable::Bounds bounds = boundsOf(set, cows);
  for (int k = bounds.lower; k < bounds.upper; ++k) {
    if (canFinish(set, cows, k)) return k;
  }
  return bounds.upper;
}

// Whether `set` can be finished in at most `questions` questions, that is,
// whether its count is at most `questions`.
bool QuestionSearch::canFinish(CowSet set, int cows, int questions) {
  if (cows <= 3) return cows - 1 <= questions;
  // Each side of the first question must be finished in one question less,
  // so neither may hold more than 2^(questions - 1) cows.
  if (questions < 2 || (questions < 6 && cows > 1 << questions)) return false;
  MemoTable::Bounds bounds = boundsOf(set, cows);
  if (questions >= bounds.upper) return true;
  if (questions < bounds.lower) return false;
  ++scans_;
  Split splits[kMaxSplits];
  int most = questions <= 6 ? 1 << (questions - 1) : cows;
  int splitCount = splitsOf(set, cows, most, splits);
  for (int i = 0; i < splitCount; ++i) {
    const Split& s = splits[i];
    if (canFinish(s.bigger, s.biggerCows, questions - 1) &&
        canFinish(s.smaller, s.smallerCows, questions - 1)) {
      memo_.store(set, {bounds.lower, questions});
      return true;
    }
  }
  memo_.store(set, {questions + 1, bounds.upper});
  return false;
}

int QuestionSearch::splitsOf(CowSet set, int cows, int most, Split (&splits)[kMaxSplits]) const {
  bool splitsAtAll = false;
  int count = 0;
  for (int a = 0; a < attributeCount_; ++a) {
    // Subsets {X}, {Y} and {X, Y}: each of the other non-trivial subsets
    // splits every set as one of these does, sides swapped.
    for (int subset = 1; subset <= 3; ++subset) {
      CowSet yes = set & masks_[a][subset];
      int yesCows = countCows(yes);
      if (yesCows == 0 || yesCows == cows) continue;
      splitsAtAll = true;
      Split split{yes, andNot(set, yes), yesCows, cows - yesCows};
      if (split.smallerCows > split.biggerCows) {
        std::swap(split.bigger, split.smaller);
        std::swap(split.biggerCows, split.smallerCows);
      }
      if (split.biggerCows > most) continue;
      // A partition met before, within this attribute (a set with only two
      // of the values) or through another attribute, is tried once.
      bool seen = false;
      for (int i = 0; i < count && !seen; ++i)
        seen = splits[i].bigger == split.bigger || splits[i].bigger == split.smaller;
      if (seen) continue;
      // Keep the list ordered by the bigger side, in scan order among equals.
      int at = count++;
      for (; at > 0 && splits[at - 1].biggerCows > split.biggerCows; --at)
        splits[at] = splits[at - 1];
      splits[at] = split;
    }
  }
  if (!splitsAtAll) throw UnsplittableSet(set);
  return count;
}

}  // namespace herdjudge
