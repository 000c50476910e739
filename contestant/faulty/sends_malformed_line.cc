// Sends a question whose value letter is in lower case.
#include "play.h"

namespace contestant {

const char kProgramName[] = "sends_malformed_line";

void play(const Herd&, Referee& referee) { referee.send("Q 1 x"); }

}  // namespace contestant
