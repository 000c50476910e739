// Plays like the model until one cow is left, then claims the next cow.
#include "play.h"

namespace contestant {

const char kProgramName[] = "claims_wrong_cow";

void play(const Herd& herd, Referee& referee) {
  WorstCaseSearch search(herd);
  const int cow = narrowDown(search, referee, search.wholeHerd());
  const int cowCount = static_cast<int>(herd.cows.size());
  referee.claim(cow % cowCount + 1);
}

}  // namespace contestant
