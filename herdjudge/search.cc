#include "search.h"

#include <algorithm>

#include "grader_state.h"

namespace herdjudge {

MemoTable::MemoTable() : headPages_((chainCount + kChainsPerPage - 1) / kChainsPerPage) {}

MemoRecord* MemoTable::chainHead(std::uint32_t chain) const {
  const std::unique_ptr<MemoRecord*[]>& page = headPages_[chain / kChainsPerPage];
  return page ? page[chain % kChainsPerPage] : nullptr;
}

MemoRecord*& MemoTable::headSlot(std::uint32_t chain) {
  std::unique_ptr<MemoRecord*[]>& page = headPages_[chain / kChainsPerPage];
  if (!page) page = std::make_unique<MemoRecord*[]>(kChainsPerPage);  // all chains empty
  return page[chain % kChainsPerPage];
}

MemoRecord* MemoTable::find(CowSet set) const {
  for (MemoRecord* r = chainHead(chainOf(set)); r != nullptr; r = r->next) {
    if (r->low == set.low && r->high == set.high) return r;
  }
  return nullptr;
}

MemoRecord* MemoTable::newRecord() {
  std::size_t slot = recordCount_ % kChunkRecords;
  if (slot == 0) chunks_.push_back(std::make_unique<MemoRecord[]>(kChunkRecords));
  ++recordCount_;
  return &chunks_.back()[slot];
}

void MemoTable::link(MemoRecord* record) {
  MemoRecord*& head = headSlot(chainOf({record->low, record->high}));
  record->next = head;
  head = record;
}

const MemoRecord& MemoTable::recordAt(std::size_t index) const {
  return chunks_[index / kChunkRecords][index % kChunkRecords];
}

namespace {

// A side's count: looked up when it has more than 3 cows, else its number
// of cows minus 1.
int sideCount(GraderState& state, CowSet side, int cows, int depth) {
  if (cows > 3 && depth < depthLimit) return memoLookup(state, side, depth).questions;
  return cows - 1;
}

}  // namespace

SearchResult findBestQuestion(GraderState& state, CowSet set, int depth) {
  SearchResult best;
  for (int a = 0; a < state.attributeCount; ++a) {
    for (int subset = 1; subset <= 3; ++subset) {
      CowSet mask = state.masks[a][subset];
      CowSet yes = set & mask;
      CowSet no = andNot(set, mask);
      int yesCows = countCows(yes);
      int noCows = countCows(no);
      if (yesCows == 0 || noCows == 0) continue;
      int yesCount = sideCount(state, yes, yesCows, depth);
      // The score is at least the yes side's count plus 1, so this question
      // cannot beat the best one; its no side need not be looked up.
      if (yesCount >= best.bestScore) continue;
      int noCount = sideCount(state, no, noCows, depth);
      int score = std::max(yesCount, noCount) + 1;
      if (score < best.bestScore) {
        best.bestScore = score;
        best.bestQuestion = a + 8 * subset;
      }
    }
  }
  if (best.bestScore == kNoScore || best.bestQuestion == -1) throw UnsplittableSet(set);
  return best;
}

const MemoRecord& memoLookup(GraderState& state, CowSet set, int depth) {
  MemoTable& memo = state.memo;
  if (MemoRecord* found = memo.find(set)) return *found;
  MemoRecord* record = memo.newRecord();
  SearchResult result = findBestQuestion(state, set, depth + 1);
  record->questions = result.bestScore;
  record->low = set.low;
  record->high = set.high;
  // The search may have linked records into the same chain meanwhile; link
  // reads the chain's head only now.
  memo.link(record);
  return *record;
}

}  // namespace herdjudge
