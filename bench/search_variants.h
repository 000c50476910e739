// The exhaustive search that the grader used before its decision search,
// in variants, as the baseline of the grader's benchmark. Each tries every
// question that splits a set, recurses into both sides and keeps the best
// worst case, with a memo table of chains; they differ only in how they
// count the cows of a set and how the memo table keeps its records:
//   - counting: 4 bits at a time through a 16-entry table, or the
//     hardware population count;
//   - records: one allocation each, or taken from chunks of many;
//   - chain heads: every one of the 904069 made at start, or in pages made
//     on first use.
// The plain variant, with the first choice of each, is the baseline; with
// the second choice of each it is the grader's search before this one.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include <algorithm>

#include "cow_set.h"
#include "herd.h"

namespace bench {

struct VariantOptions {
  bool popcount = false;
  bool chunkedRecords = false;
  bool lazyHeads = false;
};

class VariantSearch {
 public:
  VariantSearch(const herdjudge::AnswerMaskTable& masks, int attributeCount,
                VariantOptions options)
      : masks_(masks), attributeCount_(attributeCount), options_(options) {
    if (!options_.lazyHeads) eagerHeads_.assign(kChains, nullptr);
    else lazyPages_.resize((kChains + kPageChains - 1) / kPageChains);
  }
  ~VariantSearch() {
    for (Record* r : singleRecords_) delete r;
  }
  VariantSearch(const VariantSearch&) = delete;
  VariantSearch& operator=(const VariantSearch&) = delete;

  int search(herdjudge::CowSet set) {
    int best = kNoScore;
    for (int a = 0; a < attributeCount_; ++a) {
      for (int subset = 1; subset <= 3; ++subset) {
        herdjudge::CowSet mask = masks_[a][subset];
        herdjudge::CowSet yes = set & mask;
        herdjudge::CowSet no = andNot(set, mask);
        int yesCows = count(yes);
        int noCows = count(no);
        if (yesCows == 0 || noCows == 0) continue;
        int yesCount = side(yes, yesCows);
        if (yesCount >= best) continue;
        int score = std::max(yesCount, side(no, noCows)) + 1;
        if (score < best) best = score;
      }
    }
    return best;
  }

  std::size_t recordCount() const { return records_; }

 private:
  struct Record {
    std::uint32_t low = 0, high = 0;
    std::int32_t questions = 0;
    Record* next = nullptr;
  };
  static constexpr int kNoScore = 1000;  // a count that no herd reaches
  static constexpr std::uint32_t kChains = 904069;
  static constexpr std::uint32_t kPageChains = 4096;
  static constexpr std::size_t kChunkRecords = 1 << 14;

  static int nibbleCount(std::uint32_t word) {
    static constexpr int bits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    int n = 0;
    for (; word != 0; word >>= 4) n += bits[word & 0xF];
    return n;
  }
  int count(herdjudge::CowSet s) const {
    if (options_.popcount) return std::popcount(s.low) + std::popcount(s.high);
    return nibbleCount(s.low) + nibbleCount(s.high);
  }

  int side(herdjudge::CowSet s, int cows) { return cows > 3 ? lookup(s) : cows - 1; }

  Record*& head(herdjudge::CowSet s) {
    std::uint32_t chain = (s.low + 7u * s.high) % kChains;
    if (!options_.lazyHeads) return eagerHeads_[chain];
    auto& page = lazyPages_[chain / kPageChains];
    if (!page) page = std::make_unique<Record*[]>(kPageChains);
    return page[chain % kPageChains];
  }

  Record* newRecord() {
    ++records_;
    if (!options_.chunkedRecords) {
      singleRecords_.push_back(new Record);
      return singleRecords_.back();
    }
    std::size_t slot = (records_ - 1) % kChunkRecords;
    if (slot == 0) chunks_.push_back(std::make_unique<Record[]>(kChunkRecords));
    return &chunks_.back()[slot];
  }

  int lookup(herdjudge::CowSet s) {
    for (Record* r = head(s); r != nullptr; r = r->next) {
      if (r->low == s.low && r->high == s.high) return r->questions;
    }
    Record* record = newRecord();
    record->questions = search(s);
    record->low = s.low;
    record->high = s.high;
    Record*& h = head(s);
    record->next = h;
    h = record;
    return record->questions;
  }

  const herdjudge::AnswerMaskTable& masks_;
  int attributeCount_;
  VariantOptions options_;
  std::vector<Record*> eagerHeads_;
  std::vector<std::unique_ptr<Record*[]>> lazyPages_;
  std::vector<std::unique_ptr<Record[]>> chunks_;
  std::vector<Record*> singleRecords_;  // only to free them at the end
  std::size_t records_ = 0;
};

}  // namespace bench
