// Wastes one question (all three values, which every cow matches) and then
// plays like the model: one question more than the optimum.
#include "play.h"

int main(int argc, char** argv) {
  using namespace contestant;
  return runContestant(argc, argv, "asks_one_too_many", [](const Herd& herd, Referee& referee) {
    WorstCaseSearch search(herd);
    referee.ask(Question{0, 7});
    referee.claim(narrowDown(search, referee, search.wholeHerd()));
  });
}
