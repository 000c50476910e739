// Any bytes as the contestant's input, on a few fixed herds. The first byte
// picks the herd and whether the trace is on; the rest is the input. Every
// run must end with a documented verdict and exit status.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "outcome_check.h"

namespace {

const char* const kHerds[] = {
    // Four cows: the sample, with its tie rule on the second question.
    "4 2\nX X\nX Y\nY X\nY Y\n",
    // Six cows: sides of four cows go through the memo table.
    "6 2\nX X\nX Y\nY X\nY Y\nZ X\nZ Y\n",
    // Twelve cows over four attributes.
    "12 4\nY Y Z Z\nZ Y X Y\nX Y Y Y\nZ Y Z Z\nX Z X Z\nZ X Y Y\n"
    "X Y X X\nZ X X Z\nZ Y Z Y\nX X X Z\nZ X X Y\nY X Z Y\n",
    // Forty cows, so that sets span both words of a cow set.
    "40 8\n"
    "X Y Z X Y Z X Y\nY Z X Y Z X Y Z\nZ X Y Z X Y Z X\nX X Y Y Z Z X X\n"
    "Y Y Z Z X X Y Y\nZ Z X X Y Y Z Z\nX Z Y X Z Y X Z\nY X Z Y X Z Y X\n"
    "Z Y X Z Y X Z Y\nX X X Y Y Y Z Z\nY Y Y Z Z Z X X\nZ Z Z X X X Y Y\n"
    "X Y X Y X Y X Y\nY Z Y Z Y Z Y Z\nZ X Z X Z X Z X\nX Z X Z X Z X Z\n"
    "Y X Y X Y X Y X\nZ Y Z Y Z Y Z Y\nX X Z Z Y Y X X\nY Y X X Z Z Y Y\n"
    "Z Z Y Y X X Z Z\nX Y Y Z Z X X Y\nY Z Z X X Y Y Z\nZ X X Y Y Z Z X\n"
    "X X X X Y Y Y Y\nY Y Y Y Z Z Z Z\nZ Z Z Z X X X X\nX Y Z Z Y X X Y\n"
    "Y Z X X Z Y Y Z\nZ X Y Y X Z Z X\nX Z Z Y Y X Z X\nY X X Z Z Y X Y\n"
    "Z Y Y X X Z Y Z\nX X Y Z X Y Z Z\nY Y Z X Y Z X X\nZ Z X Y Z X Y Y\n"
    "X Y Y X Z Z Y X\nY Z Z Y X X Z Y\nZ X X Z Y Y X Z\nX Z Y Y X Z Z Y\n",
};
constexpr std::size_t kHerdCount = sizeof kHerds / sizeof kHerds[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t herd = data[0] % kHerdCount;
  bool verbose = (data[0] / kHerdCount) % 2 == 1;
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> args;
  if (verbose) args.push_back("-v");
  fuzzcheck::checkJudgedRun(herdjudge::testing::runGraderOn(kHerds[herd], input, args), verbose);
  return 0;
}
