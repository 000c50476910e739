#include "run_order.h"

#include <gtest/gtest.h>

#include <set>

namespace judgeall {
namespace {

// Herd by herd, every submission once on each, in an order that changes
// from herd to herd and is the same on every call.
TEST(RunOrder, EverySubmissionOnEachHerdBeforeTheNextHerd) {
  const std::size_t submissions = 7;
  const std::vector<std::size_t> herds{0, 2, 3, 5};
  const auto order = judgingOrder(submissions, herds);
  ASSERT_EQ(order.size(), submissions * herds.size());
  std::set<std::vector<std::size_t>> orders;
  for (std::size_t block = 0; block < herds.size(); ++block) {
    std::set<std::size_t> seen;
    std::vector<std::size_t> blockOrder;
    for (std::size_t i = 0; i < submissions; ++i) {
      const RunKey& key = order[block * submissions + i];
      EXPECT_EQ(key.herd, herds[block]);
      seen.insert(key.submission);
      blockOrder.push_back(key.submission);
    }
    EXPECT_EQ(seen.size(), submissions);
    EXPECT_LT(*seen.rbegin(), submissions);
    orders.insert(blockOrder);
  }
  EXPECT_GT(orders.size(), 1u) << "every herd has the same order of submissions";
  EXPECT_EQ(judgingOrder(submissions, herds), order);
}

TEST(RunOrder, OneSubmissionGoesThroughTheHerdsInOrder) {
  EXPECT_EQ(judgingOrder(1, {0, 1, 4}), (std::vector<RunKey>{{0, 0}, {0, 1}, {0, 4}}));
  EXPECT_TRUE(judgingOrder(0, {0, 1}).empty());
  EXPECT_TRUE(judgingOrder(3, {}).empty());
}

}  // namespace
}  // namespace judgeall
