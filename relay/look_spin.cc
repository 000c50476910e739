/*
 * Adapts the spin budget: nextBudget gives it before each spin, hit raises it and miss halves it;
 * a budget of zero means block at once.
 */
#include "look_spin.h"

#include <algorithm>
#include <thread>

#ifndef HERDKIT_RELAY_SPIN_NANOSECONDS
#define HERDKIT_RELAY_SPIN_NANOSECONDS 50000
#endif

namespace relay {
namespace {

constexpr std::int64_t kShortestSpin = 1000;
constexpr int kTriesBetweenProbes = 32;

bool severalProcessors() {
  static const bool several = std::thread::hardware_concurrency() > 1;
  return several;
}

}  // namespace

const std::int64_t LookSpin::kLongestNanoseconds = HERDKIT_RELAY_SPIN_NANOSECONDS;

std::int64_t LookSpin::nextBudget() {
  if (kLongestNanoseconds <= 0 || !severalProcessors()) return 0;
  // With a budget of zero, every 32nd call still spins for a quarter of the longest spin.
  if (budget_ == 0 && ++triesWithoutSpin_ >= kTriesBetweenProbes) {
    triesWithoutSpin_ = 0;
    return kLongestNanoseconds / 4;
  }
  return budget_;
}

void LookSpin::hit(std::int64_t afterNanoseconds) {
  // A hit after 3000 ns asks for 2*3000+1000 = 7000 ns, never lowers the budget and is capped at
  // the longest spin.
  budget_ = std::min(kLongestNanoseconds, std::max(budget_, 2 * afterNanoseconds + kShortestSpin));
}

void LookSpin::miss() {
  budget_ /= 2;
  if (budget_ < kShortestSpin) budget_ = 0;
}

}  // namespace relay
