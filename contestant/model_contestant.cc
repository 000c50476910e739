// The model contestant: always asks a question that minimises the worst
// case, and claims the cow once one is left.
#include "play.h"

int main(int argc, char** argv) {
  using namespace contestant;
  return runContestant(argc, argv, "model-contestant", [](const Herd& herd, Referee& referee) {
    WorstCaseSearch search(herd);
    referee.claim(narrowDown(search, referee, search.wholeHerd()));
  });
}
