// Asks one question and then dies by a signal, without a claim.
#include <cstdlib>

#include "play.h"

namespace contestant {

const char kProgramName[] = "crashes_after_a_question";

void play(const Herd&, Referee& referee) {
  referee.ask(Question{0, 1});
  std::abort();
}

}  // namespace contestant
