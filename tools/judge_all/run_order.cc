#include "run_order.h"

#include <cstdint>
#include <numeric>
#include <utility>

namespace judgeall {
namespace {

// splitmix64: the same numbers on every system and compiler, which the
// standard library's distributions do not promise.
std::uint64_t nextRandom(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

std::vector<std::size_t> shuffled(std::size_t count, std::uint64_t seed) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  for (std::size_t i = count; i > 1; --i) std::swap(order[i - 1], order[nextRandom(seed) % i]);
  return order;
}

}  // namespace

std::vector<RunKey> judgingOrder(std::size_t submissions, const std::vector<std::size_t>& herds) {
  std::vector<RunKey> order;
  order.reserve(submissions * herds.size());
  for (const std::size_t herd : herds) {
    for (const std::size_t submission : shuffled(submissions, herd)) order.push_back({submission, herd});
  }
  return order;
}

}  // namespace judgeall
