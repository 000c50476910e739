// The order in which the runs of a contest are judged. Herd by herd: every
// submission on the first herd, then every submission on the second, and
// so on; on each herd the submissions come in an order of that herd's own,
// shuffled with the herd's position as the seed. So each submission's runs
// are spread evenly over the whole judging, and with --jobs they run
// beside a mix of other submissions that changes from herd to herd: no
// submission waits for all of another's runs, none always runs beside the
// same slow one, and an interrupted contest has judged every submission
// about as far. The same contest is always judged in the same order.
#pragma once

#include <cstddef>
#include <vector>

namespace judgeall {

struct RunKey {
  std::size_t submission = 0, herd = 0;
  bool operator==(const RunKey&) const = default;
};

// Every pair of the `submissions` submissions and the herds listed in
// `herds` (positions in the contest), in judging order.
std::vector<RunKey> judgingOrder(std::size_t submissions, const std::vector<std::size_t>& herds);

}  // namespace judgeall
