// The model contestant: always asks a question that minimises the worst
// case, and claims the cow once one is left.
#include "play.h"

namespace contestant {

const char kProgramName[] = "model-contestant";

void play(const Herd& herd, Referee& referee) {
  WorstCaseSearch search(herd);
  referee.claim(narrowDown(search, referee, search.wholeHerd()));
}

}  // namespace contestant
