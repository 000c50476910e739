// The exact worst-case question count of a set of cows: the number of
// yes/no questions that an optimal strategy needs, in the worst case, to
// single out any one cow of the set.
//
// The count is found by a decision search, "can this set be finished in k
// questions?", tried for k from a lower bound upwards. A question can only
// do for k when neither of its sides holds more than 2^(k-1) cows, so most
// questions are dropped by their sizes alone; the most balanced question is
// tried first, and the first that works ends the search of a set. The memo
// keeps, for every set that has been searched, a lower and an upper bound
// of its count, which meet once the count is known; it lives as long as
// the search and serves the start and every answer of the adversary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "cow_set.h"
#include "herd.h"

namespace herdjudge {

// A question: attribute index + 8 * value subset.
using QuestionCode = int;

// Thrown when a search meets a set of cows that no question splits; the
// herd cannot be judged then.
class UnsplittableSet : public std::runtime_error {
 public:
  explicit UnsplittableSet(CowSet set)
      : std::runtime_error("no question splits a set of cows"), set(set) {}
  CowSet set;
};

// Bounds of the counts of sets, in an open-addressing table of 64-bit
// entries (the set, its lower and its upper bound) that starts small and
// doubles when it is half full. Sets hold cows of one herd, at most 50.
class MemoTable {
 public:
  struct Bounds {
    int lower = 0;
    int upper = 0;
  };

  MemoTable();

  // The stored bounds of `set`, or nothing stored yet: false.
  bool find(CowSet set, Bounds& bounds) const;
  // Stores the bounds of `set`, replacing what was stored.
  void store(CowSet set, Bounds bounds);

  std::size_t entryCount() const { return entries_; }
  // Bytes held by the table's slots.
  std::size_t bytesHeld() const { return slots_.size() * sizeof(std::uint64_t); }

 private:
  static constexpr int kKeyBits = 50;
  static constexpr std::uint64_t kKeyMask = (std::uint64_t{1} << kKeyBits) - 1;
  static constexpr int kBoundBits = 7;
  static constexpr std::size_t kFirstSlots = 64;
  static std::uint64_t keyOf(CowSet set) {
    return std::uint64_t{set.low} | std::uint64_t{set.high} << 32;
  }
  std::size_t slotOf(std::uint64_t key) const;
  void grow();
  std::vector<std::uint64_t> slots_;  // 0: empty
  std::size_t entries_ = 0;
};

// The search over one herd's answer masks, with its memo.
class QuestionSearch {
 public:
  QuestionSearch(const AnswerMaskTable& masks, int attributeCount);

  // Questions still needed to single out a cow of `set`: -1 for an empty
  // set, its number of cows minus 1 for up to 3 cows (taken without a
  // search), and its searched count for more. Throws UnsplittableSet for a
  // set of more than 3 cows of which some part that the search meets is
  // split by no question.
  int questionsLeft(CowSet set);
  // The count of the whole herd, searched whatever its size: a herd that no
  // question splits (fewer than two cows, no attribute, all cows alike)
  // throws UnsplittableSet.
  int optimum(CowSet herd);

  const AnswerMaskTable& masks() const { return masks_; }
  const MemoTable& memo() const { return memo_; }
  // How many times the questions of a set were scanned.
  std::size_t scans() const { return scans_; }

 private:
  struct Split {
    CowSet bigger, smaller;
    int biggerCows = 0, smallerCows = 0;
  };
  static constexpr int kMaxSplits = 3 * maxAttributes;
  int count(CowSet set, int cows);
  bool canFinish(CowSet set, int cows, int questions);
  MemoTable::Bounds boundsOf(CowSet set, int cows) const;
  // Fills `splits` with the splits of `set` whose bigger side holds at most
  // `most` cows, each partition once, the most balanced first, and returns
  // how many; throws UnsplittableSet when no question splits the set.
  int splitsOf(CowSet set, int cows, int most, Split (&splits)[kMaxSplits]) const;

  AnswerMaskTable masks_;
  int attributeCount_;
  MemoTable memo_;
  std::size_t scans_ = 0;
};

}  // namespace herdjudge
