// The exact worst-case question count of a set of cows, by a search over
// every question that splits it, with a memo table that keeps the count of
// every set searched for the whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cow_set.h"

namespace herdjudge {

struct GraderState;

// A question: attribute index + 8 * value subset.
using QuestionCode = int;

inline constexpr int depthLimit = 100;
// A count that no herd of at most 64 cows can reach.
inline constexpr int kNoScore = 1000;

struct MemoRecord {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  std::int32_t questions = 0;
  MemoRecord* next = nullptr;
};

// A hash table of singly linked chains. Records are never freed while the
// table lives, so they come from chunks of many records rather than one
// allocation each. The chain heads are kept in pages made on first use, so
// that a herd whose search records little does not pay for 904069 heads.
class MemoTable {
 public:
  static constexpr std::uint32_t chainCount = 904069;  // a prime

  MemoTable();

  static std::uint32_t chainOf(CowSet set) {
    return (set.low + 7u * set.high) % chainCount;  // wraps at 32 bits
  }
  MemoRecord* find(CowSet set) const;
  // A fresh, unlinked record.
  MemoRecord* newRecord();
  // Links a filled record in at the head of its chain.
  void link(MemoRecord* record);

  MemoRecord* chainHead(std::uint32_t chain) const;
  std::size_t recordCount() const { return recordCount_; }
  // The record created `index`-th, counting from 0.
  const MemoRecord& recordAt(std::size_t index) const;

 private:
  static constexpr std::size_t kChunkRecords = 1 << 14;
  static constexpr std::uint32_t kChainsPerPage = 4096;
  MemoRecord*& headSlot(std::uint32_t chain);
  std::vector<std::unique_ptr<MemoRecord*[]>> headPages_;
  std::vector<std::unique_ptr<MemoRecord[]>> chunks_;
  std::size_t recordCount_ = 0;
};

struct SearchResult {
  QuestionCode bestQuestion = -1;
  int bestScore = kNoScore;
};

// Thrown when a search meets a set of cows that no question splits; the
// herd cannot be judged then.
class UnsplittableSet : public std::runtime_error {
 public:
  explicit UnsplittableSet(CowSet set)
      : std::runtime_error("no question splits a set of cows"), set(set) {}
  CowSet set;
};

// The worst-case count of `set` and the first question, in scan order, that
// reaches it. Scans each attribute's subsets {X}, {Y}, {X, Y}; the other
// four non-trivial subsets split every set as one of these does, sides
// swapped.
SearchResult findBestQuestion(GraderState& state, CowSet set, int depth);

// The record of `set` (more than 3 cows), searching the set at depth + 1
// when it has none yet.
const MemoRecord& memoLookup(GraderState& state, CowSet set, int depth);

}  // namespace herdjudge
