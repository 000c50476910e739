// Claims cow 1 before asking anything, while the whole herd is possible.
#include "play.h"

int main(int argc, char** argv) {
  using namespace contestant;
  return runContestant(argc, argv, "claims_too_early",
                       [](const Herd&, Referee& referee) { referee.claim(1); });
}
