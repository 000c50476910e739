// Asks one question and then dies by a signal, without a claim.
#include <cstdlib>

#include "play.h"

int main(int argc, char** argv) {
  using namespace contestant;
  return runContestant(argc, argv, "crashes_after_a_question", [](const Herd&, Referee& referee) {
    referee.ask(Question{0, 1});
    std::abort();
  });
}
