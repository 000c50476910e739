// Variants of the grader's search for side-by-side measurement. Each is the
// same exact search over the same answer masks; they differ only in how
// they count the cows of a set and how the memo table keeps its records:
//   - counting: 4 bits at a time through a 16-entry table, or the
//     hardware population count;
//   - records: one allocation each, or taken from chunks of many;
//   - chain heads: every one of the 904069 made at start, or in pages made
//     on first use.
// The plain variant, with the first choice of each, is the baseline.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include <algorithm>

#include "herd.h"
#include "search.h"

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

  int search(herdjudge::CowSet set, int depth) {
    int best = herdjudge::kNoScore;
    for (int a = 0; a < attributeCount_; ++a) {
      for (int subset = 1; subset <= 3; ++subset) {
        herdjudge::CowSet mask = masks_[a][subset];
        herdjudge::CowSet yes = set & mask;
        herdjudge::CowSet no = andNot(set, mask);
        int yesCows = count(yes);
        int noCows = count(no);
        if (yesCows == 0 || noCows == 0) continue;
        int yesCount = side(yes, yesCows, depth);
        if (yesCount >= best) continue;
        int score = std::max(yesCount, side(no, noCows, depth)) + 1;
        if (score < best) best = score;
      }
    }
    return best;
  }

  std::size_t recordCount() const { return records_; }

  // Bytes that the table holds: records (with the allocator's own header
  // of 16 bytes where each is allocated alone) and chain heads.
  std::size_t bytesHeld() const {
    std::size_t recordBytes =
        options_.chunkedRecords
            ? chunks_.size() * kChunkRecords * sizeof(Record)
            : records_ * (sizeof(Record) + 16);
    std::size_t headBytes = eagerHeads_.size() * sizeof(Record*);
    for (const auto& page : lazyPages_) {
      if (page) headBytes += kPageChains * sizeof(Record*);
    }
    return recordBytes + headBytes;
  }

 private:
  struct Record {
    std::uint32_t low = 0, high = 0;
    std::int32_t questions = 0;
    Record* next = nullptr;
  };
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

  int side(herdjudge::CowSet s, int cows, int depth) {
    if (cows > 3 && depth < herdjudge::depthLimit) return lookup(s, depth);
    return cows - 1;
  }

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

  int lookup(herdjudge::CowSet s, int depth) {
    for (Record* r = head(s); r != nullptr; r = r->next) {
      if (r->low == s.low && r->high == s.high) return r->questions;
    }
    Record* record = newRecord();
    record->questions = search(s, depth + 1);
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
