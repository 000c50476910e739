// Wastes one question (all three values, which every cow matches) and then
// plays like the model: one question more than the optimum.
#include "play.h"

namespace contestant {

const char kProgramName[] = "asks_one_too_many";

void play(const Herd& herd, Referee& referee) {
  WorstCaseSearch search(herd);
  referee.ask(Question{0, 7});
  referee.claim(narrowDown(search, referee, search.wholeHerd()));
}

}  // namespace contestant
