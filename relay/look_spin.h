// The relay's spin: before a reader blocks on a pipe, it tries again
// without waiting for a short while. A reply that comes within that spin
// finds the reader still awake: the wake-up of a blocked reader costs two
// switches of context, which is more than the spin. A reply that comes
// later costs the spin in CPU time, so the spin adapts to its pipe: it
// grows towards twice the time in which replies came, and halves after each
// miss, down to none; a try without a spin now and then tries a short one
// again, so that a peer that speeds up is noticed. On one processor the
// writer cannot run while the reader spins, so there is no spin there.
#pragma once

#include <chrono>
#include <cstdint>

namespace relay {

class LookSpin {
 public:
  // The longest spin: 50 microseconds where the relay spins (Linux), none
  // where it is built with a longest spin of 0 (Windows, and the
  // benchmark's relay that blocks at once).
  static const std::int64_t kLongestNanoseconds;

  // Calls `tryOnce` (which returns whether it got something) again and
  // again within this spin's time, until it gets something; then true. False
  // when the time passed without it, or when there is no spin now: the
  // caller then blocks.
  template <typename Attempt>
  bool spin(Attempt tryOnce) {
    const std::int64_t budget = nextBudget();
    if (budget == 0) return false;
    const Clock::time_point start = Clock::now();
    std::int64_t elapsed = 0;
    do {
      if (tryOnce()) {
        hit(elapsed);
        return true;
      }
      elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    } while (elapsed < budget);
    miss();
    return false;
  }

 private:
  using Clock = std::chrono::steady_clock;

  std::int64_t nextBudget();
  void hit(std::int64_t afterNanoseconds);
  void miss();

  std::int64_t budget_ = kLongestNanoseconds / 2;
  int triesWithoutSpin_ = 0;
};

}  // namespace relay
